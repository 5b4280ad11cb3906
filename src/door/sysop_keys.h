// The sysop's keys on the local keyboard, acted on from inside GetInput: time and security
// level, the toggles, the key help, the shell, chat and the return to the BBS.
#pragma once

#include "screen/screen_primitives.h"

enum class SysopKeyResult { kGoOn, kEndInput };

// Acts on keyCode (a local key). kEndInput ends the interrupted GetInput at once (ESC in chat).
SysopKeyResult HandleSysopKey();

// Minutes between the chat's start and end minutes of the day; a chat that runs past midnight
// counts on into the next day.
int ChatMinutes(int16_t chatStartMinute, int16_t chatEndMinute);

void SysopChat();
void DosShell();
void RestoreScreen(const ScreenImage& screenImage);
