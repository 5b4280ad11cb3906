// One question set: the questions of a file in order, one key per answer, a point per right one.
#pragma once

#include <cstdint>
#include <string_view>

void PlayQuestionSet(std::string_view fileName);
// The caller's points of this run, in all sets played.
int32_t& TotalScore();
