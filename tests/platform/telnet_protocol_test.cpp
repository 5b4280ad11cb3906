#include "platform/telnet_protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace platform;
using namespace platform::telnet;

std::string Iac(uint8_t verb, uint8_t option) {
  return {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}
std::string Iac(uint8_t command) { return {static_cast<char>(kIac), static_cast<char>(command)}; }
std::string Bytes(std::initializer_list<int> codes) {
  std::string out;
  for (int code : codes) out += static_cast<char>(code);
  return out;
}

constexpr uint8_t kTerminalType = 24;
constexpr uint8_t kLinemode = 34;

// A protocol as the door has it: the opening negotiation sent.
TelnetProtocol Started() {
  TelnetProtocol protocol;
  protocol.Start();
  return protocol;
}

struct Decoded {
  std::string data;
  std::string replies;
  bool operator==(const Decoded&) const = default;
};

std::string Visible(const std::string& bytes) {
  std::string out;
  for (char c : bytes) out += " " + std::to_string(static_cast<uint8_t>(c));
  return out;
}
void PrintTo(const Decoded& d, std::ostream* out) {
  *out << "data" << Visible(d.data) << ", replies" << Visible(d.replies);
}

Decoded Feed(TelnetProtocol& protocol, const std::vector<std::string_view>& reads) {
  Decoded out;
  for (std::string_view read : reads) protocol.Receive(read, out.data, out.replies);
  return out;
}

struct DecodeCase {
  const char* name;
  std::string input;
  std::string data;
  std::string replies;
};

void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class TelnetDecodeTest : public testing::TestWithParam<DecodeCase> {};

// Whole, byte by byte and split at every offset: the same data and the same answers.
TEST_P(TelnetDecodeTest, SameDataAndAnswersHoweverTheInputIsSplit) {
  const DecodeCase& c = GetParam();
  const Decoded expected{c.data, c.replies};
  TelnetProtocol whole = Started();
  EXPECT_EQ(Feed(whole, {c.input}), expected);

  TelnetProtocol byByte = Started();
  std::vector<std::string_view> bytes;
  for (size_t i = 0; i < c.input.size(); ++i)
    bytes.push_back(std::string_view(c.input).substr(i, 1));
  EXPECT_EQ(Feed(byByte, bytes), expected) << "byte by byte";

  for (size_t split = 0; split <= c.input.size(); ++split) {
    TelnetProtocol protocol = Started();
    std::string_view input(c.input);
    EXPECT_EQ(Feed(protocol, {input.substr(0, split), input.substr(split)}), expected)
        << "split at " << split;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetDecodeTest,
    testing::Values(
        DecodeCase{"PlainText", "hello 123", "hello 123", ""},
        DecodeCase{"DoubledIacIsTheByte255",
                   "a\xff\xff"
                   "b",
                   "a\xff"
                   "b",
                   ""},
        DecodeCase{"EightBitDataPasses", "\xc3\xa9\x80\xfe", "\xc3\xa9\x80\xfe", ""},
        DecodeCase{"CrNulIsCr", Bytes({'a', 13, 0, 'b'}), "a\rb", ""},
        DecodeCase{"CrLfIsCr", "a\r\nb", "a\rb", ""},
        DecodeCase{"LoneCrAndLoneLfStay", "a\rb\nc\r", "a\rb\nc\r", ""},
        DecodeCase{"EveryCrIsOneEnter", "\r\r\n\r" + Bytes({0, 0}), "\r\r\r" + Bytes({0}), ""},
        DecodeCase{"ProbeAnswerPasses", "\x1b[24;80R", "\x1b[24;80R", ""},
        DecodeCase{"OtherCommandsAreConsumed",
                   "a" + Iac(kNop) + Iac(249) + Iac(246) + Iac(244) + Iac(kSe) + Iac(17) + "b",
                   "ab", ""},
        DecodeCase{"AnswersToTheDoorsRequestsAreNotAnswered",
                   Iac(kDo, kEcho) + Iac(kDo, kSuppressGoAhead) + Iac(kWill, kSuppressGoAhead) +
                       Iac(kWill, kNaws) + "k",
                   "k", ""},
        DecodeCase{
            "UnsupportedOptionsAreRefused",
            Iac(kDo, kTerminalType) + Iac(kWill, kLinemode) + Iac(kWill, kEcho) + Iac(kDo, kNaws),
            "",
            Iac(kWont, kTerminalType) + Iac(kDont, kLinemode) + Iac(kDont, kEcho) +
                Iac(kWont, kNaws)},
        DecodeCase{"BinaryIsGrantedBothWays", Iac(kDo, kBinary) + Iac(kWill, kBinary), "",
                   Iac(kWill, kBinary) + Iac(kDo, kBinary)},
        DecodeCase{"SubnegotiationIsConsumed",
                   "x" + Iac(kSb) + Bytes({kTerminalType, 0}) + "xterm" + Iac(kSe) + "y", "xy", ""},
        DecodeCase{"DoubledIacInsideSubnegotiationDoesNotEndIt",
                   Iac(kSb) + Bytes({kTerminalType, 255, 255, 'q'}) + Iac(kSe) + "z", "z", ""},
        DecodeCase{"UnfinishedSubnegotiationGivesWayToTheNextCommand",
                   Iac(kSb) + Bytes({kTerminalType}) + "abc" + Iac(kWill, kLinemode) + "z", "z",
                   Iac(kDont, kLinemode)}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(TelnetProtocolTest, OpeningAsksForCharacterModeAndTheWindowSizeOnce) {
  TelnetProtocol protocol;
  EXPECT_FALSE(protocol.Started());
  EXPECT_EQ(protocol.Start(), Iac(kWill, kEcho) + Iac(kWill, kSuppressGoAhead) +
                                  Iac(kDo, kSuppressGoAhead) + Iac(kDo, kNaws));
  EXPECT_TRUE(protocol.Started());
  EXPECT_EQ(protocol.Start(), "");

  Decoded answered = Feed(protocol, {Iac(kDo, kEcho) + Iac(kDo, kSuppressGoAhead) +
                                     Iac(kWill, kSuppressGoAhead) + Iac(kWill, kNaws)});
  EXPECT_EQ(answered, Decoded{});
  EXPECT_TRUE(protocol.DoorWill(kEcho));
  EXPECT_TRUE(protocol.DoorWill(kSuppressGoAhead));
  EXPECT_TRUE(protocol.ClientWill(kSuppressGoAhead));
  EXPECT_TRUE(protocol.ClientWill(kNaws));
  EXPECT_FALSE(protocol.ClientWill(kEcho));
}

TEST(TelnetProtocolTest, RefusedRequestsAndSwitchingOffFollowRfc1143) {
  TelnetProtocol protocol = Started();
  // The client refuses the window size: no answer, and the option stays off.
  EXPECT_EQ(Feed(protocol, {Iac(kWont, kNaws)}), Decoded{});
  EXPECT_FALSE(protocol.ClientWill(kNaws));
  // It offers it later after all: granted, once.
  EXPECT_EQ(Feed(protocol, {Iac(kWill, kNaws)}), (Decoded{"", Iac(kDo, kNaws)}));
  EXPECT_EQ(Feed(protocol, {Iac(kWill, kNaws)}), Decoded{});
  // Switching an option off that is on is acknowledged, once.
  EXPECT_EQ(Feed(protocol, {Iac(kDo, kEcho)}), Decoded{});
  EXPECT_EQ(Feed(protocol, {Iac(kDont, kEcho) + Iac(kDont, kEcho)}),
            (Decoded{"", Iac(kWont, kEcho)}));
  EXPECT_FALSE(protocol.DoorWill(kEcho));
  EXPECT_EQ(Feed(protocol, {Iac(kWont, kLinemode)}), Decoded{});
}

// Plays a client against the door until neither has anything to say; returns every answer the
// door gave, or stops after a hundred rounds (a loop).
template <typename Client>
std::vector<std::string> Converse(TelnetProtocol& protocol, std::string fromClient, Client client) {
  std::vector<std::string> answers;
  for (int round = 0; round < 100 && !fromClient.empty(); ++round) {
    Decoded decoded = Feed(protocol, {fromClient});
    fromClient.clear();
    for (size_t at = 0; at + 3 <= decoded.replies.size(); at += 3) {
      const std::string answer = decoded.replies.substr(at, 3);
      answers.push_back(answer);
      fromClient += client(static_cast<uint8_t>(answer[1]), static_cast<uint8_t>(answer[2]));
    }
  }
  return answers;
}

// A loop repeats an answer: here no answer comes twice.
void ExpectNoAnswerTwice(std::vector<std::string> answers) {
  std::sort(answers.begin(), answers.end());
  EXPECT_EQ(std::adjacent_find(answers.begin(), answers.end()), answers.end());
}

TEST(TelnetProtocolTest, NoNegotiationLoops) {
  std::string everything;
  for (int option = 0; option < 256; ++option) {
    everything += Iac(kWill, option) + Iac(kDo, option);
  }

  // A client that asks again whenever it is refused: each option is answered once per side,
  // except the four that the door asked for itself (the client's offer is their answer).
  TelnetProtocol stubbornPeer = Started();
  auto stubborn = [](uint8_t verb, uint8_t option) {
    if (verb == kDont) return Iac(kWill, option);
    if (verb == kWont) return Iac(kDo, option);
    return std::string();
  };
  std::vector<std::string> answers = Converse(stubbornPeer, everything, stubborn);
  EXPECT_EQ(answers.size(), 512u - 4u);
  ExpectNoAnswerTwice(answers);

  // A client that acknowledges every command it receives, as old implementations did.
  TelnetProtocol echoingPeer;
  auto acknowledging = [](uint8_t verb, uint8_t option) {
    const uint8_t answer[] = {kDo, kDont, kWill, kWont};  // to WILL, WONT, DO, DONT
    return Iac(answer[verb - kWill], option);
  };
  const std::string opening = echoingPeer.Start();
  std::string acknowledged;
  for (size_t at = 0; at < opening.size(); at += 3) {
    acknowledged +=
        acknowledging(static_cast<uint8_t>(opening[at + 1]), static_cast<uint8_t>(opening[at + 2]));
  }
  ExpectNoAnswerTwice(Converse(echoingPeer, acknowledged + everything, acknowledging));
  EXPECT_TRUE(echoingPeer.DoorWill(kEcho));
  EXPECT_EQ(Feed(echoingPeer, {everything}), Decoded{});
}

TEST(TelnetProtocolTest, KeepsTheWindowSizeFromNaws) {
  TelnetProtocol protocol = Started();
  EXPECT_EQ(protocol.ClientWindowSize(), std::nullopt);
  auto naws = [](std::initializer_list<int> size) {
    return Iac(kSb) + Bytes({kNaws}) + Bytes(size) + Iac(kSe);
  };
  Feed(protocol, {naws({0, 80, 0, 25})});
  EXPECT_EQ(protocol.ClientWindowSize(), (WindowSize{80, 25}));
  // 255 is doubled inside the report.
  Feed(protocol, {naws({1, 255, 255, 0, 50})});
  EXPECT_EQ(protocol.ClientWindowSize(), (WindowSize{511, 50}));
  // Unknown sizes, short and long reports leave the last good size.
  Feed(protocol, {naws({0, 0, 0, 0}), naws({0, 80, 25}), naws({0, 80, 0, 25, 0}),
                  naws({0, 100, 0, 40}).substr(0, 7)});
  EXPECT_EQ(protocol.ClientWindowSize(), (WindowSize{511, 50}));
}

// The decoder's whole state is fixed-size: it holds no memory that input could make grow.
static_assert(std::is_trivially_copyable_v<TelnetProtocol>);

TEST(TelnetProtocolTest, GarbageNeverTurnsIntoKeysOrHangs) {
  // 64 KiB of commands of every kind, with every option.
  std::string commands;
  size_t negotiations = 0;
  for (int i = 0; commands.size() < 64 * 1024; ++i) {
    const uint8_t command = 240 + i % 15;
    commands += Iac(command);
    negotiations += command >= kWill;
    if (command >= kWill || command == kSb) commands += static_cast<char>(i / 15 % 256);
    if (command == kSb) commands += Iac(kSe);
  }
  TelnetProtocol protocol = Started();
  Decoded decoded = Feed(protocol, {commands});
  EXPECT_EQ(decoded.data, "");
  // At most one answer per negotiation received.
  EXPECT_LE(decoded.replies.size(), 3 * negotiations);

  // A subnegotiation that never ends swallows everything, and the decoder recovers when it does.
  std::string endless = Iac(kSb) + Bytes({kTerminalType});
  for (int i = 0; i < 1 << 20; ++i) endless += static_cast<char>(i % 255);
  decoded = Feed(protocol, {endless});
  EXPECT_EQ(decoded, Decoded{});
  EXPECT_EQ(Feed(protocol, {Iac(kSe) + "ok"}), (Decoded{"ok", ""}));
}

TEST(TelnetProtocolTest, EscapeDoublesEvery255) {
  EXPECT_EQ(TelnetProtocol::Escape("plain"), "plain");
  EXPECT_EQ(TelnetProtocol::Escape("\xff"
                                   "a\xff\xff"),
            "\xff\xff"
            "a\xff\xff\xff\xff");
  std::string data, replies;
  TelnetProtocol protocol;
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  protocol.Receive(TelnetProtocol::Escape(all), data, replies);
  EXPECT_EQ(data, all);
}

}  // namespace
