// ResolveDosPath on any name inside a small directory tree: the Linux path has no backslash,
// resolving it again changes nothing, and a name that exists without regard to case is found.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/dos_files.h"
#include "text_drop_file_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string root = [] {
    std::string directory = fuzzing::Directory();
    mkdir((directory + "/Node1").c_str(), 0755);
    std::ofstream(directory + "/Node1/door.sys") << "x";
    return directory;
  }();
  std::string name(reinterpret_cast<const char*>(data), size);
  if (name.find('\0') != std::string::npos) return 0;
  std::string resolved = platform::ResolveDosPath(root + "\\" + name);
  if (resolved.find('\\') != std::string::npos) std::abort();
  if (platform::ResolveDosPath(resolved) != resolved) std::abort();
  if (name == "NODE1\\DOOR.SYS" && resolved != root + "/Node1/door.sys") std::abort();
  return 0;
}
