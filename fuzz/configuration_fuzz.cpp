// The configuration file on any bytes, read from a scratch file as the door reads it, and its
// first line's placeholders expanded with names set or not: the lines come back in order, every
// set name is replaced by its value, and a name that is not set, %% or a lone % is an error.
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "door/command_line.h"
#include "platform/dos_files.h"
#include "platform/run_time_fault.h"
#include "text_drop_file_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzzing::Directory() + "/TAVOLI.CFG";
  const std::string contents(reinterpret_cast<const char*>(data), size);
  std::ofstream(path, std::ios::binary) << contents;
  ResetSession();
  try {
    OpenConfigurationFile(path);
  } catch (const RunTimeFault&) {
    return 0;
  } catch (const ProgramExit&) {
    return 0;  // not a text file
  }
  std::vector<std::string> expected = platform::SplitLines(contents);
  std::vector<std::string> lines;
  while (!ConfigurationAtEnd()) lines.push_back(ReadConfigurationLine());
  CloseConfigurationFile();
  if (lines.size() < 4 || lines.size() > expected.size()) std::abort();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != expected[i]) std::abort();
  }

  // Names with an X are not set; any other name stands for itself in brackets.
  std::string error;
  const std::string& text = lines[0];
  auto lookup = [](const std::string& name) -> const char* {
    static std::string value;
    if (name.find('X') != std::string::npos) return nullptr;
    value = "<" + name + ">";
    return value.c_str();
  };
  std::optional<std::string> expanded = ExpandPlaceholders(text, lookup, error);
  std::string rebuilt;
  bool ok = true;
  for (size_t at = 0; at < text.size();) {
    size_t open = text.find('%', at);
    rebuilt += text.substr(at, open == std::string::npos ? std::string::npos : open - at);
    if (open == std::string::npos) break;
    size_t close = text.find('%', open + 1);
    std::string name = close == std::string::npos ? "" : text.substr(open + 1, close - open - 1);
    if (name.empty() || !lookup(name)) {
      ok = false;
      break;
    }
    rebuilt += lookup(name);
    at = close + 1;
  }
  if (expanded.has_value() != ok || (ok && *expanded != rebuilt)) std::abort();
  if (!ok && error.empty()) std::abort();
  return 0;
}
