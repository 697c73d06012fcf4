// Text and paths: a name in UTF-8 becomes the system's path with the same
// letters and comes back unchanged, and a file made by that name is listed
// by it.  Built for every system; on Windows the path is UTF-16.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/dir_files.h"

namespace {

namespace fs = std::filesystem;

constexpr bool wide_paths = std::is_same_v<fs::path::value_type, wchar_t>;

struct Name {
  const char* utf8;
  const wchar_t* utf16;
};
const Name names[] = {
    {"AN!QOR.APP", L"AN!QOR.APP"},
    {"caf\xc3\xa9.txt", L"caf\u00e9.txt"},        // é
    {"\xd0\xb6.screen", L"\u0436.screen"},        // ж
    {"\xf0\x9f\x8e\xb5.wav", L"\U0001F3B5.wav"},  // an emoji beyond U+FFFF
    {"\xd0\x96\xd0\xb0\xd0\xbd\xd0\xbd\xd0\xb0 \xc3\xa9",
     L"\u0416\u0430\u043d\u043d\u0430 \u00e9"},  // "Жанна é"
};

TEST(Utf8Paths, ANameBecomesThePathOfItsLettersAndComesBackAsItWas) {
  for (const Name& n : names) {
    const fs::path p = platform::path_of(n.utf8);
    if constexpr (wide_paths) {
      EXPECT_EQ(p.native(), n.utf16) << n.utf8;
    } else {
      EXPECT_EQ(p.native(), n.utf8);
    }
    EXPECT_EQ(platform::utf8_of(p), n.utf8);
    EXPECT_EQ(platform::utf8_of(p.filename()), n.utf8);  // one part: the whole name
  }
  // Parts joined and taken apart again keep their letters.
  const fs::path joined = platform::path_of(names[4].utf8) / platform::path_of(names[2].utf8);
  EXPECT_EQ(platform::utf8_of(joined.filename()), names[2].utf8);
  EXPECT_EQ(platform::utf8_of(joined.parent_path()), names[4].utf8);
  EXPECT_EQ(platform::utf8_of(joined.extension()), ".screen");
  EXPECT_EQ(platform::utf8_of(platform::path_of("")), "");
}

TEST(Utf8Paths, AFileMadeByItsUtf8NameIsListedByIt) {
  const fs::path dir = fs::temp_directory_path() / platform::path_of(names[4].utf8);
  fs::remove_all(dir);
  ASSERT_TRUE(fs::create_directories(dir));
  for (const Name& n : names) {
    if (std::string_view(n.utf8) == names[4].utf8) continue;
    EXPECT_EQ(platform::write_new_file(dir / platform::path_of(n.utf8), "ok", 2), "") << n.utf8;
  }
  std::vector<std::string> listed;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    listed.push_back(platform::utf8_of(e.path().filename()));
  fs::remove_all(dir);
  for (const Name& n : names) {
    if (std::string_view(n.utf8) == names[4].utf8) continue;
    EXPECT_NE(std::find(listed.begin(), listed.end(), n.utf8), listed.end()) << n.utf8;
  }
  EXPECT_EQ(listed.size(), std::size(names) - 1);
}

TEST(Utf8Paths, TheArgumentsEndInANullAsMainsDo) {
  char a0[] = "memberapp", a1[] = "--keys=\xd0\xb6.keys";
  char* argv[] = {a0, a1, nullptr};
  platform::Utf8Arguments args(2, argv);
  ASSERT_GE(args.argc(), 1);
  EXPECT_EQ(args.argv()[args.argc()], nullptr);
  if constexpr (!wide_paths) {  // elsewhere than Windows, main's own
    ASSERT_EQ(args.argc(), 2);
    EXPECT_EQ(std::string(args.argv()[1]), a1);
  }
}

}  // namespace
