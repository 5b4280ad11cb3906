#include "door/door_setup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "door/exit_codes.h"
#include "platform/program_files.h"

namespace {

constexpr const char* kSampleConfiguration = "TAVOLI.CFG.sample";
constexpr const char* kConfiguration = "TAVOLI.CFG";

// A path below the program's own directory, as the installation lays it out.
std::string FromProgram(const char* relative) {
  std::string program = platform::ProgramDirectory();
  if (program.empty()) return "";
  return (std::filesystem::path(program) / relative).lexically_normal().string();
}

std::string Absolute(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

int Refuse(const std::string& message) {
  std::fprintf(stderr, "tavoli: %s\n", message.c_str());
  return kExitConfigurationError;
}

void PrintNextSteps(const std::string& door, bool hasConfiguration) {
  std::string recipes = FromProgram(TAVOLI_DOC_FROM_PROGRAM);
  std::error_code error;
  recipes = std::filesystem::exists(recipes + "/bbs-setup.md", error)
                ? recipes + "/bbs-setup.md"
                : "docs/bbs-setup.md in the source tree";
  std::printf("\nNext steps:\n");
  int step = 1;
  if (hasConfiguration) {
    std::printf(
        "  %d. Check %s/%s: line 1 the node's drop file, lines 2-4 the board's name\n"
        "     and the sysop's first and last name.\n",
        step++, door.c_str(), kConfiguration);
  } else {
    std::printf(
        "  %d. Make the configuration file and edit it: line 1 the node's drop file,\n"
        "     lines 2-4 the board's name and the sysop's first and last name:\n"
        "       cp %s/%s %s/%s\n",
        step++, door.c_str(), kSampleConfiguration, door.c_str(), kConfiguration);
  }
  std::printf(
      "  %d. Let the user your BBS runs doors as write to the directory (scores, logs):\n"
      "       chown -R USER: %s\n",
      step++, door.c_str());
  std::string program = platform::ProgramDirectory() + "/tavoli";
  std::printf(
      "  %d. Add the door to your BBS, started in %s with the command line\n"
      "       %s %s/%s /FD\n"
      "     (the recipe for each BBS: %s; `man tavoli`).\n",
      step++, door.c_str(), program.c_str(), door.c_str(), kConfiguration, recipes.c_str());
  std::printf("  %d. Try it at the keyboard first: cd %s && %s LOCAL\n", step, door.c_str(),
              program.c_str());
}

}  // namespace

std::string ShippedDataDirectory() {
  const char* chosen = std::getenv("TAVOLI_DATA_DIR");
  if (chosen && *chosen) return chosen;
  return FromProgram(TAVOLI_DATA_FROM_PROGRAM);
}

int SetUpDoorDirectory(const char* directory) {
  if (!directory || !*directory) {
    std::fputs("Usage: tavoli --setup DIR\n", stderr);
    return kExitUsage;
  }
  std::string shipped = ShippedDataDirectory();
  std::vector<std::string> names = platform::RegularFileNames(shipped);
  if (names.empty()) {
    return Refuse("the shipped files are not in " + (shipped.empty() ? "?" : shipped) +
                  " (set TAVOLI_DATA_DIR to the directory that holds them)");
  }
  std::string door = Absolute(directory);
  if (std::string reason = platform::MakeDirectories(door); !reason.empty()) {
    return Refuse("cannot make the door directory " + door + ": " + reason);
  }

  std::printf("Door directory %s, from the shipped files in %s:\n", door.c_str(), shipped.c_str());
  int added = 0;
  int kept = 0;
  std::vector<std::string> failures;
  for (const std::string& name : names) {
    std::string there = platform::EntryNamedWithoutCase(door, name);
    std::string reason;
    platform::CopyOutcome outcome =
        there.empty() ? platform::CopyToNewFile(shipped + "/" + name, door + "/" + name, reason)
                      : platform::CopyOutcome::kAlreadyThere;
    if (outcome == platform::CopyOutcome::kCopied) {
      ++added;
      std::printf("  added  %s\n", name.c_str());
    } else if (outcome == platform::CopyOutcome::kAlreadyThere) {
      ++kept;
      std::printf("  kept   %s (already there, left as it is)\n",
                  (there.empty() ? name : there).c_str());
    } else {
      failures.push_back(name + ": " + reason);
      std::printf("  FAILED %s: %s\n", name.c_str(), reason.c_str());
    }
  }
  std::printf("%d added, %d kept.\n", added, kept);
  if (!failures.empty()) {
    std::fflush(stdout);
    return Refuse("could not copy " + std::to_string(failures.size()) + " of the files into " +
                  door + " (first: " + failures.front() + ")");
  }
  PrintNextSteps(door, !platform::EntryNamedWithoutCase(door, kConfiguration).empty());
  return kExitOrderlyEnd;
}
