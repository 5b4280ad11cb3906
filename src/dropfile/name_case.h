// Caller names in one form: capitalised words, a trailing II, III or IV in capitals; and names
// from a drop file made safe to show, store and write back.
#pragma once

#include <string>

#include "dropfile/session_record.h"

void NameCase(std::string& name);

// Bytes 0-31 and 127 become blanks: a name holding ESC sequences or CR LF would otherwise reach
// every later caller's screen through the top ten and split a line of the score file.
void BlankControlBytes(std::string& text);

// BlankControlBytes on every name a drop file gives: the caller's, the alias, the board's and
// the sysop's. Every drop-file reader calls it before it puts the record in place.
void BlankControlBytesInNames(SessionRecord& record);
