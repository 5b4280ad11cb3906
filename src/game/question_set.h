// One question set: the questions of a file in order, one key per answer, a point per right one.
#pragma once

#include <cstdint>
#include <string_view>

// Adds the caller's points to totalScore.
void PlayQuestionSet(std::string_view fileName);
