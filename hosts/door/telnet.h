// The caller's byte stream: the telnet protocol on a socket, and the line
// ends of every channel.
//
// On a socket the door offers to echo and to suppress go-ahead, asks for the
// window size and for binary both ways.  Input has every IAC command and
// subnegotiation taken out, IAC IAC as the byte 255, and the window size
// from NAWS.  On every channel CR NUL, CR LF and a lone CR are one CR (one
// Enter), at once: nothing waits for the byte after a CR.  Output doubles
// every 255 byte on a socket.  Each option the door refuses is refused once:
// a caller that asks again and again gets no more answers than there are
// options.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hosts::door {

namespace telnet {
inline constexpr unsigned char iac = 255, dont = 254, do_ = 253, wont = 252, will = 251, sb = 250,
                               se = 240;
inline constexpr unsigned char binary = 0, echo = 1, sga = 3, naws = 31;
}  // namespace telnet

// What the door sends first on a socket.
std::string telnet_opening();
// `bytes` as the socket carries them: each 255 doubled.
std::string telnet_escape(std::string_view bytes);
// Whether `bytes` hold a telnet command (IAC and a verb from SE up, not IAC
// IAC), as a client's negotiation starts.
bool starts_negotiation(std::string_view bytes);

struct WindowSize {
  int columns = 0, rows = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

class CallerInput {
 public:
  // `telnet`: the bytes come from a socket speaking telnet.
  explicit CallerInput(bool telnet) : telnet_(telnet) {}

  // Takes bytes from the caller: data bytes are appended to `data`, answers
  // the protocol needs to `replies`.
  void feed(std::string_view bytes, std::string& data, std::string& replies);
  // The window size the caller reported last, once.
  std::optional<WindowSize> take_size();

 private:
  void data_byte(unsigned char c, std::string& data);
  void command(unsigned char verb, unsigned char option, std::string& replies);
  void subnegotiation_end();

  enum class State { data, iac, verb, sb, sb_iac } state_ = State::data;
  bool telnet_;
  bool after_cr_ = false;
  unsigned char verb_ = 0;
  std::string sb_;  // the subnegotiation being read (bounded)
  std::optional<WindowSize> size_;
  std::bitset<256> refused_do_, refused_will_;  // the options already answered
};

}  // namespace hosts::door
