// Caller names in one form: capitalised words, a trailing II, III or IV in capitals.
#pragma once

#include <string>

void NameCase(std::string& name);
