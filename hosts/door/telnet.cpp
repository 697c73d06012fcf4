/*
 * Speaks the door's side of telnet: the opening offers, the escaping of output, and a parser that
 * splits the caller's bytes into data and commands. CallerInput::feed() keeps its state between
 * calls, so a sequence cut in two by a read is still understood. It appends program input to
 * `data` and answers to `replies`, and holds a reported window size until take_size() collects it.
 */
#include "hosts/door/telnet.h"

namespace hosts::door {

namespace {

using namespace telnet;

constexpr std::size_t max_subnegotiation = 64;

void append(std::string& out, unsigned char verb, unsigned char option) {
  out += static_cast<char>(iac);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}

}  // namespace

// Five offers of three bytes each. WILL ECHO with WILL SGA is what usually moves a client from
// line mode to sending each key; binary is asked for in both directions.
std::string telnet_opening() {
  std::string out;
  append(out, will, echo);
  append(out, will, sga);
  append(out, will, binary);
  append(out, do_, binary);
  append(out, do_, naws);
  return out;
}

// A data byte 255 is sent twice, or the client would take it for the start of a command.
std::string telnet_escape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    out += c;
    if (static_cast<unsigned char>(c) == iac) out += c;
  }
  return out;
}

bool starts_negotiation(std::string_view bytes) {
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) != iac) continue;
    const auto verb = static_cast<unsigned char>(bytes[i + 1]);
    if (verb == iac) {
      // Skips the second byte of an escaped 255, so that it is not taken as the start of another
      // pair.
      ++i;
    } else if (verb >= se) {
      return true;
    }
  }
  return false;
}

// Enter may arrive as CR LF or CR NUL; both become a lone CR. Just one byte is folded, so CR LF LF
// gives CR LF. The flag outlives the call, for a pair split between reads.
void CallerInput::data_byte(unsigned char c, std::string& data) {
  const bool folded = after_cr_ && (c == 0 || c == '\n');
  after_cr_ = c == '\r';
  if (!folded) data += static_cast<char>(c);
}

// Offers the door made are taken as they come; anything else asked of it is
// refused, anything else offered declined.  A refusal of its own offers
// (DONT, WONT) needs no answer, and a request already refused gets none
// again (the option's state has not changed).
void CallerInput::command(unsigned char verb, unsigned char option, std::string& replies) {
  if (verb == do_ && option != echo && option != sga && option != binary &&
      !refused_do_.test(option)) {
    refused_do_.set(option);
    append(replies, wont, option);
  }
  if (verb == will && option != naws && option != binary && option != sga &&
      !refused_will_.test(option)) {
    refused_will_.set(option);
    append(replies, dont, option);
  }
}

void CallerInput::subnegotiation_end() {
  // The option byte and two 16-bit numbers, high byte first: 0, 80, 0, 25 after the option means
  // 80 columns by 25 rows.
  if (sb_.size() == 5 && static_cast<unsigned char>(sb_[0]) == naws) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sb_[i]); };
    size_ = WindowSize{byte(1) << 8 | byte(2), byte(3) << 8 | byte(4)};
  }
  sb_.clear();
}

void CallerInput::feed(std::string_view bytes, std::string& data, std::string& replies) {
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (!telnet_) {
      data_byte(c, data);
      continue;
    }
    switch (state_) {
      case State::data:
        if (c == iac) {
          state_ = State::iac;
        } else {
          data_byte(c, data);
        }
        break;
      case State::iac:
        if (c == iac) {
          data_byte(c, data);
          state_ = State::data;
        } else if (c == sb) {
          sb_.clear();
          state_ = State::sb;
        } else if (c >= will) {
          verb_ = c;
          state_ = State::verb;
        } else {
          state_ = State::data;  // NOP, GA, AYT, a lone SE...: nothing for the program
        }
        break;
      case State::verb:
        command(verb_, c, replies);
        state_ = State::data;
        break;
      case State::sb:
        if (c == iac) {
          // Nothing is stored yet: the next byte tells an escaped 255 from the end.
          state_ = State::sb_iac;
        } else if (sb_.size() < max_subnegotiation) {
          // Bytes past the limit are dropped but still parsed up to IAC SE, so an overlong block
          // cannot spill into the program's input.
          sb_ += ch;
        }
        break;
      case State::sb_iac:
        if (c == se) {
          subnegotiation_end();
          state_ = State::data;
        } else {
          // A doubled 255 counts as one byte of the block; any other byte after IAC is dropped and
          // the block goes on.
          if (c == iac && sb_.size() < max_subnegotiation) sb_ += ch;
          state_ = State::sb;
        }
        break;
    }
  }
}

std::optional<WindowSize> CallerInput::take_size() {
  auto s = size_;
  size_.reset();
  return s;
}

}  // namespace hosts::door
