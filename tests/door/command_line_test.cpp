#include "door/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dropfile/session_record.h"

namespace {

void SetWords(std::vector<std::string> words) {
  std::vector<char*> argv{const_cast<char*>("tavoli")};
  for (std::string& word : words) argv.push_back(word.data());
  SetProgramArguments(static_cast<int>(argv.size()), argv.data());
}

// The host of a /CONNECT word keeps its case and is no option: LOCALHOST is no LOCAL.
TEST(CommandLineTest, AConnectWordStandsApartFromTheOptions) {
  ResetSession();
  SetWords({"TAVOLI.CFG", "/telnet", "/Connect:LocalHost:2323", "/fd"});
  EXPECT_EQ(CommandLineOptions(), "/TELNET /FD");
  EXPECT_EQ(CommandLineConnectWord(), "/Connect:LocalHost:2323");
  EXPECT_FALSE(CommandLineLocalSession());
  SetWords({"TAVOLI.CFG", "/FD", "local"});
  EXPECT_EQ(CommandLineConnectWord(), "");
  EXPECT_TRUE(CommandLineLocalSession());
  ResetSession();
}

TEST(CommandLineTest, EveryPlaceholderIsTheEnvironmentVariableItNames) {
  const std::map<std::string, std::string> environment = {
      {"PCBNODE", "7"}, {"SBBSNODE", "/sbbs/node3/"}, {"EMPTY", ""}, {"A", "x%y%"}};
  auto lookup = [&](const std::string& name) -> const char* {
    auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  };
  struct Case {
    const char* text;
    std::optional<std::string> expanded;
    const char* error;
  };
  const Case cases[] = {
      {"/BBS/DOOR.SYS", "/BBS/DOOR.SYS", ""},
      {"", "", ""},
      {"/BBS/NODE%PCBNODE%/DORINFO%PCBNODE%.DEF", "/BBS/NODE7/DORINFO7.DEF", ""},
      {"%SBBSNODE%DOOR32.SYS", "/sbbs/node3/DOOR32.SYS", ""},
      {"%PCBNODE%%PCBNODE%", "77", ""},
      {"/X%EMPTY%/DOOR.SYS", "/X/DOOR.SYS", ""},
      {"%A%%PCBNODE%", "x%y%7", ""},  // a value is not searched again
      {"/BBS/NODE%NODE%/DOOR.SYS", std::nullopt,
       "%NODE% names the environment variable NODE, which is not set"},
      {"/BBS/%PCBNODE%/%WCNODEID%", std::nullopt,
       "%WCNODEID% names the environment variable WCNODEID, which is not set"},
      {"/BBS/NODE%PCBNODE", std::nullopt, "the placeholder %PCBNODE has no closing %"},
      {"/BBS/%PCBNODE%/50%", std::nullopt, "the placeholder % has no closing %"},
      {"/BBS/%%/DOOR.SYS", std::nullopt, "%% names no environment variable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    std::optional<std::string> expanded = ExpandPlaceholders(c.text, lookup, error);
    EXPECT_EQ(expanded, c.expanded);
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
