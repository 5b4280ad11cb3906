// `tavoli --check [--to-cp437] FILE...`: the sysop's check of question files, run instead of
// a session. Each file is checked as the door reads it (see question_file_check.h) and its
// findings printed one a line; --to-cp437 first turns the UTF-8 characters of each file into
// code page 437. The exit code is 0 when no file has a problem (warnings allowed), 1 when one
// has, 2 for a command line without files or with an unknown option.
#pragma once

#include <optional>

// The check's exit code when the command line asks for it; nothing otherwise.
std::optional<int> AnswerCheckRequest(int argc, char** argv);
