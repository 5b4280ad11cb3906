/*
 * Sets up the reader with its line limit and words two log texts from its current position, so a
 * line must have been read before either is asked for.
 */
#include "game/question_file.h"

// The name is kept beside the reader because both texts quote it.
QuestionFile::QuestionFile(std::string_view fileName)
    : name_(fileName), lines_(fileName, kMaxQuestionLineBytes) {}

std::string QuestionFile::EndInsideQuestionText() const {
  return name_ + " ends inside question " + std::to_string(QuestionNumber()) + ", after its line " +
         std::to_string(LineOfQuestion()) + " (line " + std::to_string(LineNumber()) +
         " of the file); a question has " + std::to_string(kQuestionRecordLines) + " lines";
}

std::string QuestionFile::LineCutText() const {
  return name_ + " line " + std::to_string(LineNumber()) + " is longer than " +
         std::to_string(kMaxQuestionLineBytes) +
         " bytes: it and any other such line are shown cut at " +
         std::to_string(kMaxQuestionLineBytes);
}
