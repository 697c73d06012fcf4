// Shared pieces of the boardapp tests: key scripts that walk through the
// program, the 33 fields' capacities, the application file as its layout
// table describes it, and observers of the sound output and the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "boardapp/board_fileart.h"
#include "boardapp/program.h"
#include "pc/host.h"
#include "testkit.h"

namespace boardtest {

// Capacities of the 33 fields in the order they are asked.
inline constexpr std::array<int, 33> capacities = {18, 2,  22, 2,  13, 17, 9,  16, 7,  12, 9,
                                                   5,  4,  3,  2,  7,  9,  22, 25, 1,  8,  13,
                                                   37, 37, 37, 37, 37, 37, 37, 37, 14, 10, 21};

// Typed text as key-script items, one <char:N> per CP437 byte.
inline std::string typed(const std::string& cp437) {
  std::string keys;
  for (unsigned char c : cp437) keys += "<char:" + std::to_string(c) + "> ";
  return keys;
}

// The keys of one application: each of the 33 answers followed by Enter.
inline std::string application(const std::vector<std::string>& answers) {
  std::string keys;
  for (std::size_t i = 0; i < 33; ++i)
    keys += typed(i < answers.size() ? answers[i] : "") + "<Enter> ";
  return keys;
}

// From the start to the first field of an application in the run without
// sound: "p" picks no sound, Space ends the prompt and then picks the menu's
// first entry.
inline const std::string to_first_field = "\"p\" <Space> ";

inline int run_board(testkit::Pc& pc) {
  return pc.run([](pc::Machine& m) { boardapp::run(m); });
}

// The application file the layout table gives for the 30 file answers.
inline std::string expected_file(const std::vector<std::string>& a) {
  const std::string sq = "\xFE";
  std::string f;
  auto line = [&](const std::string& s) { f += s + "\r\n"; };
  auto piece = [&](const std::vector<std::string>& p) {
    for (const auto& l : p) line(l);
  };
  auto pad = [](std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
  };
  auto answer = [&](std::size_t i) { return i < a.size() ? a[i] : std::string(); };

  piece(boardapp::fileart::head_block_first);
  line(pad(pad("  \xDB", 15) + "Personal  info", 56) + "\xF9\xFE\xDB\xDB");
  piece(boardapp::fileart::personal_head_closing);
  line("     " + sq + "Handle: " + answer(0) + "   " + sq + " Abreviation: " + answer(1));
  line("");
  line("     " + sq + "RealName: " + answer(2) + "    " + sq + "AGE: " + answer(3));
  line("     " + sq + "Voice Num: " + answer(4));
  line("");
  line("       " + sq + "Address: " + answer(5) + "       " + sq + "Zip: " + answer(6));
  piece(boardapp::fileart::foot_block);
  piece(boardapp::fileart::head_block_second);
  line(std::string(18, ' ') + "Board Info");
  line("       " + sq + "BBS Name: " + answer(7) + "       " + sq + "BBS Number: " + answer(9));
  line("      " + sq + "BBS Age: " + answer(8) + "      " + sq + "Megs online: " + answer(11));
  line("      " + sq + "Number of USERS: " + answer(12) + "   " + sq +
       "% of them are LD: " + answer(13));
  line("      " + sq + "Calls a DAY: " + answer(14) + "   " + sq + "Posts a Day: " + answer(15));
  line("      " + sq + "NUP: " + answer(10));
  line("      " + sq + "Boards hours : " + answer(16));
  line("      " + sq + "Modem Description: " + answer(17));
  line("      " + sq + "Board Software: " + answer(18));
  line("      " + sq + "Days a week their willing to poll: " + answer(19));
  line("      " + sq + "Theme of their board/WAREZ/ART/H&P/MSG/ALL: " + answer(20));
  line("      " + sq + "Do they work for any software companies: " + answer(21));
  piece(boardapp::fileart::foot_block);
  line("");
  piece(boardapp::fileart::head_block_first);
  line(pad(pad("  \xDB", 16) + "Top board Refs/Boards they call", 56) + "\xF9\xFE\xDB\xDB");
  line(" ");
  for (int i = 0; i < 4; ++i) line("     " + std::to_string(1 + i) + "." + answer(22 + i));
  line("");
  line(std::string(15, ' ') + "Top user Refs/People they know");
  line("");
  for (int i = 0; i < 4; ++i) line("     " + std::to_string(5 + i) + "." + answer(26 + i));
  piece(boardapp::fileart::foot_block);
  return f;
}

// A sound output that notes when the music kit starts and stops it.
class RecordingOut : public pc::AudioOut {
 public:
  explicit RecordingOut(testkit::Pc& pc) : pc_(pc) {}
  bool start(int, pc::AudioSource*) override {
    starts_ms.push_back(pc_.now_ms());
    return true;
  }
  void stop() override { stops_ms.push_back(pc_.now_ms()); }
  std::vector<std::uint64_t> starts_ms, stops_ms;

 private:
  testkit::Pc& pc_;
};

}  // namespace boardtest
