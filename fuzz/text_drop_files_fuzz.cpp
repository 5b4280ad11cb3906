// Every line-oriented reader on the same bytes, so that one format's file meets the others.
#include "dropfile/drop_files.h"
#include "text_drop_file_fuzzing.h"

namespace {

const fuzzing::TextFormat kFormats[] = {
    {"DOOR.SYS", ReadDoorSys, WriteDoorSys, 32, 52},
    {"CALLINFO.BBS", ReadCallInfo, WriteCallInfo, 36, 36},
    {"DORINFO1.DEF", ReadDorinfo, WriteDorinfo, 12, 13},
    {"SFDOORS.DAT", ReadSfDoors, WriteSfDoors, 32, 33},
    {"USERINFO.DAT", ReadUserInfo, WriteUserInfo, 19, 19},
    {"GTUSER.BBS", ReadGtUser, nullptr, 0, 0},
    {"TRIBBS.SYS", ReadTriBbs, WriteTriBbs, 18, 18},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const fuzzing::TextFormat& format : kFormats) fuzzing::RunTextFormat(format, data, size);
  return 0;
}
