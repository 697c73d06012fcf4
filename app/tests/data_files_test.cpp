// The shipped data is found from the program's place: an install's
// share/bbsport first, then beside the program, then the build tree's data/.
#include "app/data_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testkit.h"

namespace {

namespace fs = std::filesystem;

void put(const fs::path& file, const char* text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

std::string read(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DataFiles, EachPlaceIsTakenInTurnAndOnlyFilesCount) {
  testkit::TempDir root;
  const fs::path bin = root.path() / "bin";
  const std::vector<fs::path> dirs = data_files::search_dirs(bin);
  EXPECT_TRUE(data_files::first_dir(dirs).empty());
  put(root.path() / "data/x", "");
  EXPECT_EQ(data_files::first_dir(dirs), root.path() / "data");
  put(root.path() / "share/bbsport/settings.conf", "install");
  EXPECT_EQ(data_files::first_dir(dirs), root.path() / "share/bbsport");
  put(bin / "settings.conf", "beside");
  put(root.path() / "data/settings.conf", "build tree");
  EXPECT_EQ(read(data_files::find("settings.conf", dirs)), "install");
  fs::remove(root.path() / "share/bbsport/settings.conf");
  EXPECT_EQ(read(data_files::find("settings.conf", dirs)), "beside");
  fs::remove_all(root.path() / "share");
  EXPECT_EQ(data_files::first_dir(dirs), bin);
  fs::remove(bin / "settings.conf");
  fs::create_directory(bin / "settings.conf");  // a directory of the name is passed over
  EXPECT_EQ(read(data_files::find("settings.conf", dirs)), "build tree");
  fs::remove(root.path() / "data/settings.conf");
  EXPECT_TRUE(data_files::find("settings.conf", dirs).empty());
  EXPECT_TRUE(data_files::search_dirs(fs::path()).empty());  // the system did not say
}

TEST(DataFiles, TheRunningProgramsOwnDirectoryIsTheStart) {
  // This test program lies in the build tree's bin/, where the build puts
  // the tunes and, in data/ beside bin/, the settings.
  const fs::path dir = data_files::program_dir();
  ASSERT_FALSE(dir.empty());
#ifdef _WIN32
  EXPECT_TRUE(fs::exists(dir / "app_tests.exe"));
#else
  EXPECT_TRUE(fs::exists(dir / "app_tests"));
#endif
  EXPECT_EQ(data_files::find("QORapp.dat"), dir / "QORapp.dat");
  EXPECT_EQ(data_files::first_dir(), dir);  // the build tree has no share/
  EXPECT_EQ(data_files::locate("settings.conf"), dir.parent_path() / "data" / "settings.conf");
  EXPECT_EQ(data_files::locate("no-such.file"), dir.parent_path() / "share/bbsport/no-such.file");
}

}  // namespace
