// The decisions every backend's held directory and new file share: which
// entry a name means but for its case, and the temporary name a new file is
// written under.
#include "platform/dir_files_common.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(DirFilesCommon, ANameMeansTheEntryOfTheSameLettersInAnyCase) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    const char* means;
  };
  const Case cases[] = {
      {"CD!QOR.APP", {"readme", "cd!qor.app"}, "cd!qor.app"},
      {"cd!qor.app", {}, "cd!qor.app"},                       // an empty listing
      {"NONE.APP", {"NONE.AP", "NONE.APPX"}, "NONE.APP"},     // no entry of its length
      {"aBc", {"abc", "ABC", "Abc"}, "ABC"},                  // the first in byte order
      {"aBc", {"abc", "aBc", "ABC"}, "aBc"},                  // itself, when there
      {"\xc3\xa9T.TXT", {"\xc3\x89t.txt"}, "\xc3\xa9T.TXT"},  // only A..Z fold
      {"[.txt", {"{.txt", "[.TXT"}, "[.TXT"},                 // no letter but A..Z folds
  };
  for (const Case& c : cases) {
    platform::CaseMatch match(c.name);
    for (const std::string& entry : c.entries) match.consider(entry);
    EXPECT_EQ(match.result(), c.means) << c.name;
  }
}

TEST(DirFilesCommon, ATemporaryNameIsHiddenBesideItsNameAndNeverRepeats) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string temp = platform::temp_name_for("CD!QOR.APP");
    ASSERT_EQ(temp.size(), std::string(".CD!QOR.APP.12345678.tmp").size()) << temp;
    EXPECT_EQ(temp.rfind(".CD!QOR.APP.", 0), 0u) << temp;
    EXPECT_EQ(temp.substr(temp.size() - 4), ".tmp") << temp;
    EXPECT_TRUE(seen.insert(temp).second) << temp;
  }
  // A long name is cut: the temporary name stays within a name's 255 bytes.
  const std::string temp = platform::temp_name_for(std::string(255, 'x'));
  EXPECT_EQ(temp, "." + std::string(200, 'x') + temp.substr(201));
  EXPECT_LE(temp.size(), 255u);
}

}  // namespace
