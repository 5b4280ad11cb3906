// Asks the caller's terminal whether it understands ANSI and, unless the command line chose the
// character set, whether it speaks UTF-8 (then the kit translates the caller's line).
#pragma once

void DetectTerminal();
