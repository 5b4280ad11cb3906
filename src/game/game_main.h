// The program's entry: the door's identity, start-up, the terminal checks and the main menu.
#pragma once

// Runs the whole door and gives the process's exit code.
int GameMain(int argc, char** argv);
