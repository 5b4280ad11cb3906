// Asks the caller's terminal whether it understands ANSI.
#pragma once

void DetectTerminal();
