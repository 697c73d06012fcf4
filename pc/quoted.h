// Tokens from a user's file as error messages show them: control bytes
// (C0, DEL, C1) and bytes that are no UTF-8 are written as \xNN, so that a
// terminal reading the message obeys none of them, and a long token is cut
// to its first 40 characters followed by "...".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

inline constexpr std::size_t quoted_max_chars = 40;

// The token made safe to show, without quotes.
std::string printable(std::string_view token);
// The same between two `mark`s: 'token'.
std::string quoted(std::string_view token, char mark = '\'');

// A whole message for standard error, as printable: the control bytes and
// bytes that are no UTF-8 of whatever it quotes (a file name, a token) as
// \xNN, at any length.  Every program and tool prints its messages so.
std::string printable_message(std::string_view message);

}  // namespace pc
