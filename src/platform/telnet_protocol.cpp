#include "platform/telnet_protocol.h"

#include <iterator>
#include <span>

#include "platform/byte_state_table.h"

namespace platform {
namespace {

using State = TelnetProtocol::State;
using namespace telnet;

// What the door does with an option on one side: refuse it, agree when the other side asks,
// or ask for it itself at the start.
enum class Policy : uint8_t { kRefuse, kAccept, kRequest };

struct OptionPolicy {
  uint8_t option;
  Policy door;    // the door's side: the client's DO / DONT, the door's WILL / WONT
  Policy client;  // the client's side: its WILL / WONT, the door's DO / DONT
};

// Every option not listed is refused on both sides. Binary transmission changes nothing for
// the door (its stream is 8-bit either way), so it is granted to a client that wants it.
constexpr OptionPolicy kOptions[] = {
    {kBinary, Policy::kAccept, Policy::kAccept},
    {kEcho, Policy::kRequest, Policy::kRefuse},
    {kSuppressGoAhead, Policy::kRequest, Policy::kRequest},
    {kNaws, Policy::kRefuse, Policy::kRequest},
};

constexpr OptionPolicy PolicyOf(uint8_t option) {
  for (const OptionPolicy& entry : kOptions) {
    if (entry.option == option) return entry;
  }
  return {option, Policy::kRefuse, Policy::kRefuse};
}

enum class Action : uint8_t {
  kNone,
  kData,
  kVerb,
  kNegotiate,
  kSubnegotiationStart,
  kSubnegotiationByte,
  kSubnegotiationEnd,
};

using Transition = ByteTransition<Action, State>;

constexpr Transition kData[] = {
    {0x00, 0x0c, Action::kData, State::kData},
    {0x0d, 0x0d, Action::kData, State::kDataAfterCr},
    {0x0e, 0xfe, Action::kData, State::kData},
    {0xff, 0xff, Action::kNone, State::kCommand},
};

// A CR is the caller's ENTER at once; the NUL or LF that a client sends after it is dropped.
constexpr Transition kDataAfterCr[] = {
    {0x00, 0x00, Action::kNone, State::kData},        {0x01, 0x09, Action::kData, State::kData},
    {0x0a, 0x0a, Action::kNone, State::kData},        {0x0b, 0x0c, Action::kData, State::kData},
    {0x0d, 0x0d, Action::kData, State::kDataAfterCr}, {0x0e, 0xfe, Action::kData, State::kData},
    {0xff, 0xff, Action::kNone, State::kCommand},
};

// After IAC: the other commands (NOP, GA, AYT, IP, a stray SE...) and bytes that are no
// command at all are consumed.
constexpr Transition kCommand[] = {
    {0x00, 0xf9, Action::kNone, State::kData},
    {0xfa, 0xfa, Action::kNone, State::kSubnegotiationOption},
    {0xfb, 0xfe, Action::kVerb, State::kOption},
    {0xff, 0xff, Action::kData, State::kData},
};

constexpr Transition kOption[] = {
    {0x00, 0xff, Action::kNegotiate, State::kData},
};

constexpr Transition kSubnegotiationOption[] = {
    {0x00, 0xff, Action::kSubnegotiationStart, State::kSubnegotiation},
};

constexpr Transition kSubnegotiation[] = {
    {0x00, 0xfe, Action::kSubnegotiationByte, State::kSubnegotiation},
    {0xff, 0xff, Action::kNone, State::kSubnegotiationCommand},
};

// IAC inside a subnegotiation: SE ends it, IAC is the byte 255; any other byte drops the
// unfinished subnegotiation and is read as the command after IAC, so that a client that never
// finishes one does not swallow its later negotiation.
constexpr Transition kSubnegotiationCommand[] = {
    {0x00, 0xef, Action::kNone, State::kData},
    {0xf0, 0xf0, Action::kSubnegotiationEnd, State::kData},
    {0xf1, 0xf9, Action::kNone, State::kData},
    {0xfa, 0xfa, Action::kNone, State::kSubnegotiationOption},
    {0xfb, 0xfe, Action::kVerb, State::kOption},
    {0xff, 0xff, Action::kSubnegotiationByte, State::kSubnegotiation},
};

// In the order of TelnetProtocol::State.
constexpr std::span<const Transition> kTables[] = {
    kData,           kDataAfterCr,           kCommand, kOption, kSubnegotiationOption,
    kSubnegotiation, kSubnegotiationCommand,
};
static_assert(std::size(kTables) == static_cast<size_t>(State::kSubnegotiationCommand) + 1);
static_assert(CoversEveryByteOnce(kTables), "each state must handle every byte exactly once");

// The tables unrolled into one step per state and byte.
constexpr auto kSteps = UnrollByteTables(kTables);

void AppendCommand(std::string& out, uint8_t verb, uint8_t option) {
  out += static_cast<char>(kIac);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}

}  // namespace

std::string TelnetProtocol::Start() {
  std::string opening;
  if (started_) return opening;
  started_ = true;
  for (const OptionPolicy& entry : kOptions) {
    if (entry.door == Policy::kRequest && local_[entry.option] == Q::kNo) {
      local_[entry.option] = Q::kWantYes;
      AppendCommand(opening, kWill, entry.option);
    }
    if (entry.client == Policy::kRequest && remote_[entry.option] == Q::kNo) {
      remote_[entry.option] = Q::kWantYes;
      AppendCommand(opening, kDo, entry.option);
    }
  }
  return opening;
}

// One side of one option by RFC 1143: a request is granted or refused only from NO, an answer
// to the door's own request is never answered, and switching off is acknowledged only from
// YES. A refusal is sent once per option and side, so a client that keeps asking is not
// answered again.
void TelnetProtocol::Negotiate(uint8_t verb, uint8_t option, std::string& replies) {
  const bool clientSide = verb == kWill || verb == kWont;
  const bool on = verb == kWill || verb == kDo;
  const OptionPolicy policy = PolicyOf(option);
  const bool acceptable = (clientSide ? policy.client : policy.door) != Policy::kRefuse;
  Q& state = clientSide ? remote_[option] : local_[option];
  bool& refused = clientSide ? refusedRemote_[option] : refusedLocal_[option];
  const uint8_t yes = clientSide ? kDo : kWill;
  const uint8_t no = clientSide ? kDont : kWont;
  if (on) {
    if (state == Q::kWantYes) {
      state = Q::kYes;
    } else if (state == Q::kNo && acceptable) {
      state = Q::kYes;
      AppendCommand(replies, yes, option);
    } else if (state == Q::kNo && !refused) {
      refused = true;
      AppendCommand(replies, no, option);
    }
  } else {
    if (state == Q::kYes) AppendCommand(replies, no, option);
    state = Q::kNo;
  }
}

// NAWS: width and height, two bytes each, high byte first. A size of 0 means the client does
// not know it and is not kept.
void TelnetProtocol::Subnegotiated() {
  if (subnegotiationOption_ != kNaws || subnegotiationOverflow_ || subnegotiationLength_ != 4) {
    return;
  }
  WindowSize size{subnegotiation_[0] << 8 | subnegotiation_[1],
                  subnegotiation_[2] << 8 | subnegotiation_[3]};
  if (size.columns > 0 && size.rows > 0) windowSize_ = size;
}

void TelnetProtocol::Receive(std::string_view bytes, std::string& data, std::string& replies) {
  for (char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    const auto& row = kSteps[static_cast<size_t>(state_)][byte];
    switch (row.action) {
      case Action::kNone:
        break;
      case Action::kData:
        data += c;
        break;
      case Action::kVerb:
        verb_ = byte;
        break;
      case Action::kNegotiate:
        Negotiate(verb_, byte, replies);
        break;
      case Action::kSubnegotiationStart:
        subnegotiationOption_ = byte;
        subnegotiationLength_ = 0;
        subnegotiationOverflow_ = false;
        break;
      case Action::kSubnegotiationByte:
        if (subnegotiationLength_ < subnegotiation_.size()) {
          subnegotiation_[subnegotiationLength_++] = byte;
        } else {
          subnegotiationOverflow_ = true;
        }
        break;
      case Action::kSubnegotiationEnd:
        Subnegotiated();
        break;
    }
    state_ = row.next;
  }
}

std::string TelnetProtocol::Escape(std::string_view text) {
  // The text between bytes 255 goes over a run at a time.
  std::string out;
  out.reserve(text.size() + text.size() / 64);
  const char iac = static_cast<char>(kIac);
  for (size_t at = 0; at < text.size();) {
    size_t next = text.find(iac, at);
    if (next == std::string_view::npos) next = text.size() - 1;
    out.append(text.substr(at, next + 1 - at));
    if (text[next] == iac) out += iac;
    at = next + 1;
  }
  return out;
}

}  // namespace platform
