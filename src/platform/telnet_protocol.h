// The telnet protocol (RFC 854) on the caller's connection when it is a TCP socket: received
// bytes are split into the caller's data and telnet commands, options are negotiated by the Q
// method of RFC 1143 so that no negotiation loops, and the window size the client reports
// (NAWS, RFC 1073) is kept. The decoder keeps its state between calls, so a command may arrive
// split across any number of reads. Its memory is fixed: a subnegotiation longer than its small
// buffer is dropped, not stored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

namespace telnet {
inline constexpr uint8_t kSe = 240;
inline constexpr uint8_t kNop = 241;
inline constexpr uint8_t kSb = 250;
inline constexpr uint8_t kWill = 251;
inline constexpr uint8_t kWont = 252;
inline constexpr uint8_t kDo = 253;
inline constexpr uint8_t kDont = 254;
inline constexpr uint8_t kIac = 255;

inline constexpr uint8_t kBinary = 0;
inline constexpr uint8_t kEcho = 1;
inline constexpr uint8_t kSuppressGoAhead = 3;
inline constexpr uint8_t kNaws = 31;
}  // namespace telnet

struct WindowSize {
  int columns = 0;
  int rows = 0;
  bool operator==(const WindowSize&) const = default;
};

class TelnetProtocol {
 public:
  // The options the door asks for at the start of a session: it echoes and suppresses go-ahead
  // (character mode), and asks the client to suppress go-ahead and report its window size.
  // Returns the bytes to send; called once, later calls return nothing.
  std::string Start();
  bool Started() const { return started_; }

  // Decodes received bytes: the caller's data is appended to data, the answers the protocol
  // owes the client to replies. IAC IAC is the data byte 255; CR NUL and CR LF are CR.
  void Receive(std::string_view bytes, std::string& data, std::string& replies);

  // The window size from the client's last NAWS report, if it sent one.
  std::optional<WindowSize> ClientWindowSize() const { return windowSize_; }
  // True when the option is in force on the door's side (WILL) or on the client's (DO).
  bool DoorWill(uint8_t option) const { return local_[option] == Q::kYes; }
  bool ClientWill(uint8_t option) const { return remote_[option] == Q::kYes; }

  // Text for the wire: every byte 255 doubled.
  static std::string Escape(std::string_view text);

  enum class State : uint8_t {
    kData,
    kDataAfterCr,
    kCommand,
    kOption,
    kSubnegotiationOption,
    kSubnegotiation,
    kSubnegotiationCommand,
  };

 private:
  // RFC 1143's states of one side of one option. The door asks for its options once, at the
  // start, and never turns one off itself, so neither WANTNO nor the queue bit is needed.
  enum class Q : uint8_t { kNo, kYes, kWantYes };
  static constexpr size_t kSubnegotiationRoom = 32;

  void Negotiate(uint8_t verb, uint8_t option, std::string& replies);
  void Subnegotiated();

  State state_ = State::kData;
  bool started_ = false;
  uint8_t verb_ = 0;
  std::array<Q, 256> local_{};
  std::array<Q, 256> remote_{};
  // Options the door has already refused once: a client that asks again is not answered again.
  std::array<bool, 256> refusedLocal_{};
  std::array<bool, 256> refusedRemote_{};
  uint8_t subnegotiationOption_ = 0;
  std::array<uint8_t, kSubnegotiationRoom> subnegotiation_{};
  size_t subnegotiationLength_ = 0;
  bool subnegotiationOverflow_ = false;
  std::optional<WindowSize> windowSize_;
};

}  // namespace platform
