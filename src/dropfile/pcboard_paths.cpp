#include "dropfile/pcboard_paths.h"

#include <cctype>
#include <cstdlib>

#include "platform/dos_files.h"

namespace {

bool HasDrivePrefix(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

std::string_view WithoutLast(std::string_view text, size_t count) {
  return text.substr(0, text.size() > count ? text.size() - count : 0);
}

}  // namespace

std::string PcboardFilePath(std::string_view dosPath) {
  if (HasDrivePrefix(dosPath)) dosPath.remove_prefix(2);
  return platform::ResolveDosPath(dosPath);
}

std::string BesideUsersSys(std::string_view dropFilePath, std::string_view name) {
  return std::string(WithoutLast(dropFilePath, 9)) + std::string(name);
}

std::string PcboardDatPath(std::string_view dropFilePath, DropFileType dropFileType) {
  const char* fromEnvironment = std::getenv("PCBDAT");
  if (fromEnvironment && *fromEnvironment) return fromEnvironment;
  if (dropFileType == DropFileType::kUsersSys) return BesideUsersSys(dropFilePath, "PCBOARD.DAT");
  return std::string(WithoutLast(dropFilePath, 3)) + "DAT";
}

std::string CallerLogName(std::string_view callerLogPath, int16_t nodeNumber) {
  std::string name(callerLogPath);
  if (nodeNumber > 0) name += std::to_string(nodeNumber);
  return name;
}
