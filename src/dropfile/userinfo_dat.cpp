// USERINFO.DAT: 19 lines, read after the DOOR.SYS of the same directory, whose values stand for
// everything USERINFO.DAT does not carry. Only USERINFO.DAT is written back.
#include "dropfile/drop_files.h"
#include "dropfile/name_case.h"
#include "dropfile/text_drop_file.h"

using namespace dropfile;

namespace {

constexpr int16_t kReadCheckpoint = 75;
constexpr int16_t kWriteCheckpoint = 9923;
constexpr size_t kLineCount = 19;

std::string WriteLastNewScanDate(const SessionRecord& record) {
  return TrimBlanks(record.lastNewScanDate);
}

using S = SessionRecord;

constexpr LineRule kUserInfo[] = {
    {1, Name<&S::userName>},
    {2, Text<&S::connectSpeed>},
    {3, Text<&S::callInfoLine27>},
    {4, Text<&S::ansiNgText>},
    {5, kErrorCorrectingYesNo},
    {6, ReadLogonStamp, WriteText<&S::logonStamp>},
    {7, Text<&S::callInfoLine10>},
    {8, ReadNumber<&S::minutesAtEntry>, WriteNumber<&S::minutesLeft>},
    {9, Text<&S::userInfoLine9>},
    {10, Number<&S::userInfoNumber10>},
    {11, Number<&S::userInfoNumber11>},
    {12, Text<&S::userInfoLine12>},
    {13, Number<&S::userInfoNumber13>},
    {14, Text<&S::callInfoLine36>},
    {15, Name<&S::aliasName>},
    {16, Text<&S::userInfoLine16>},
    {17, Number<&S::userInfoNumber17>},
    {18, Number<&S::userInfoNumber18>},
    {19, ReadText<&S::lastNewScanDate>, WriteLastNewScanDate},
};
// An entry dropped, added or put out of order stops the build here instead of shifting values into
// the wrong fields.
static_assert(NumberedInOrder(kUserInfo) && std::size(kUserInfo) == kLineCount);

// The names are cleaned after the rules have run, since it is the rules that fill them.
void ParseUserInfo(std::string_view contents, SessionRecord& record) {
  ApplyReadRules(kUserInfo, DropFileLines(contents, kLineCount, LineTrim::kBlanks), record);
  BlankControlBytesInNames(record);
}

std::string UserInfoContents(const SessionRecord& record) {
  return WrittenLines(kUserInfo, kLineCount, record);
}

}  // namespace

const TextFormat kUserInfoFormat{.parse = ParseUserInfo,
                                 .contents = UserInfoContents,
                                 .shortForm = kLineCount,
                                 .longForm = kLineCount,
                                 .readCheckpoint = kReadCheckpoint,
                                 .writeCheckpoint = kWriteCheckpoint};

// DOOR.SYS goes first so that the lines of USERINFO.DAT overwrite what both files carry. The path
// must end in the 12 characters of "USERINFO.DAT": "C:\BBS\USERINFO.DAT" keeps its first 7 and
// becomes "C:\BBS\DOOR.SYS". It is put back before the second read, which needs the real name
// again.
void ReadUserInfoWithDoorSys(SessionRecord& record) {
  record.savedDropFilePath = record.dropFilePath;
  record.dropFilePath = record.dropFilePath.substr(0, record.dropFilePath.size() - 12) + "DOOR.SYS";
  ReadTextDropFile(kDoorSysFormat, record);
  record.dropFilePath = record.savedDropFilePath;
  ReadTextDropFile(kUserInfoFormat, record);
}
