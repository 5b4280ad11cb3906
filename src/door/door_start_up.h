// Door start-up: the command line, the configuration file, the drop-file reader, the port;
// and the PC's file-existence test and version query.
#pragma once

#include <cstdint>
#include <string_view>

void DoorStartUp();
int16_t FileExists(std::string_view name);
void DosVersion(int16_t& major, int16_t& minor);
