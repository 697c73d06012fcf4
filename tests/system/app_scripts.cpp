/*
 * Makes up the answers for application i and the key scripts that type them. The key functions
 * walk the same lists that the answer functions return, so a test can work out what a run typed
 * from i alone. Nothing is random: the same i gives the same text each time.
 */
#include "app_scripts.h"

namespace systest {

namespace {

const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const std::string text_chars =
    "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,-!?()'";

// Text of a length that varies with the application and the field.
std::string text(int i, int field, int longest) {
  // Unsigned arithmetic wraps without undefined behaviour. For i 0, field 1 and longest 34, h is
  // 40503 and the length 40503 % 35 = 8.
  const unsigned h = static_cast<unsigned>(i) * 2654435761u ^ static_cast<unsigned>(field) * 40503u;
  const int length = static_cast<int>(h % static_cast<unsigned>(longest + 1));
  std::string s;
  for (int k = 0; k < length; ++k)
    s += text_chars[(h / 7 + static_cast<unsigned>(k) * 13) % text_chars.size()];
  return s;
}

// An empty answer adds no string, so the caller's Enter alone passes the field.
std::string typed(const std::string& s) {
  // Answers hold neither '"' nor '\\'.
  return s.empty() ? std::string() : "\"" + s + "\" ";
}

}  // namespace

// Two base-36 digits, high one first: 40 gives "BE", and 1296 comes round to "AA" again.
std::string abbreviation(int i) {
  return std::string{alphabet[static_cast<std::size_t>(i / 36 % 36)],
                     alphabet[static_cast<std::size_t>(i % 36)]};
}

std::vector<std::string> member_answers(int i) {
  std::vector<std::string> a;
  for (int f = 0; f < 17; ++f) a.push_back(f == 3 ? abbreviation(i) : text(i, f, 34));
  // Field numbers start at 20 here and at 30 below, apart from the form's 0 to 16, so each answer
  // hashes its own number.
  for (int f = 0; f < 4; ++f) a.push_back(text(i, 20 + f, 26));
  for (int f = 0; f < 9; ++f) a.push_back(text(i, 30 + f, 66));
  return a;
}

std::string member_keys(int applications) {
  std::string k = "\"a\" <Enter>\n";
  for (int i = 0; i < applications; ++i) {
    k += "<Up>\n";
    for (const auto& answer : member_answers(i)) k += typed(answer) + "<Enter>\n";
    k += "<Enter>\n";  // the hand-off screen
  }
  return k + "<Esc>\n";
}

std::vector<std::string> board_answers(int i) {
  std::vector<std::string> a;
  for (int f = 0; f < 33; ++f) a.push_back(f == 1 ? abbreviation(i) : text(i, f, 40));
  return a;
}

std::string board_keys(int applications) {
  std::string k = "\"a\" ";
  for (int i = 0; i < applications; ++i) {
    k += "<Space>\n";  // the prompt before the menu, then the hand-off: the menu's first entry
    for (const auto& answer : board_answers(i)) k += typed(answer) + "<Enter>\n";
  }
  return k + "<Esc>\n";
}

}  // namespace systest
