// Shows the plain top-ten bulletin to the caller, line by line in the colours of its ANSI twin.
#pragma once

#include <string_view>

// ask "Y" (either case) asks the caller first; anything else shows the list straight away.
void ShowTopTen(std::string_view ask);
