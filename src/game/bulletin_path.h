// The plain bulletin's path that line 1 of the score file gives. The score file may be damaged
// or edited by anyone who can write the door's directory, so the door writes and shows only a
// path of plain printable text whose file lies in the door's directory (or beneath it), or in
// the directory that the sysop names in the environment variable TAVOLI_BULLETIN_DIR (or
// beneath it). Any other path gives way to the default name, and TAVOLI.LOG says so.
#pragma once

#include <string>
#include <string_view>

// programShortName + ".BLT", as a new score file names it.
std::string DefaultBulletinPath();

// line itself when the door may use it, else the default name (noted in TAVOLI.LOG).
std::string CheckedBulletinPath(std::string_view line);
