// DOS text files and the run-time output check.
#include <gtest/gtest.h>

#include <fstream>

#include "testkit.h"

namespace {

using testkit::Pc;

TEST(Dos, TextFilesAreWrittenWithCrLfAndCreateTruncates) {
  Pc pc;
  std::ofstream(pc.dir() / "AB!QOR.app") << "old content that is longer";
  int code = pc.run([](pc::Machine& m) {
    pc::TextFile f;
    m.dos().create(f, "AB!QOR.app");
    m.dos().write(f, "one ");
    m.dos().writeln(f, "\xDB\xB0");
    m.dos().writeln(f);
    m.dos().close(f);
    EXPECT_FALSE(f.is_open());
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(pc.read_file("AB!QOR.app"), "one \xDB\xB0\r\n\r\n");

  // A CP437 name becomes UTF-8 on the host.
  code = pc.run([](pc::Machine& m) {
    pc::TextFile f;
    m.dos().create(f, "\x82T\x90.txt");
    m.dos().close(f);
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(std::filesystem::exists(pc.dir() / "éTÉ.txt"));

  // DOS names know no case: the file written is the one already there.
  std::ofstream(pc.dir() / "CD!QOR.APP") << "old";
  code = pc.run([](pc::Machine& m) {
    EXPECT_EQ(m.dos().host_path("cd!qor.app").filename(), "CD!QOR.APP");
    pc::TextFile f;
    m.dos().create(f, "cd!QOR.app");
    m.dos().writeln(f, "new");
    m.dos().close(f);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(pc.read_file("CD!QOR.APP"), "new\r\n");
  EXPECT_FALSE(std::filesystem::exists(pc.dir() / "cd!QOR.app"));
}

TEST(Dos, FailedFileOperationsReportAndExitWithTheErrorNumber) {
  struct Case {
    const char* what;
    std::string name;
    int code;
    const char* reason;
  };
  const Case cases[] = {
      {"through a regular file", "X.app", 3,
       "runtime error 3 (path not found) creating X.app: Not a directory"},
      {"missing directory", "X.app", 3,
       "runtime error 3 (path not found) creating X.app: No such file or directory"},
      {"disk full", "FULL.app", 101,
       "runtime error 101 (disk write error) writing FULL.app: No space left on device"},
      {"space in name", "A B!QOR.app", 123,
       "runtime error 123 (invalid file name) creating A B!QOR.app: not a valid DOS file name"},
      {"path in name", "../x.app", 123, nullptr},
      {"leading dot", ".-VEXO.app", 123, nullptr},
      {"directory name", "sub", 5,
       "runtime error 5 (file access denied) creating sub: Is a directory"},
  };
  for (const Case& c : cases) {
    Pc pc;
    std::string w = c.what;
    if (w == "through a regular file") {
      std::ofstream(pc.dir() / "plain") << "x";
      pc.machine().dos().set_current_dir(pc.dir() / "plain" / "sub");
    } else if (w == "missing directory") {
      pc.machine().dos().set_current_dir(pc.dir() / "gone");
    } else if (w == "disk full") {
      std::filesystem::create_symlink("/dev/full", pc.dir() / "FULL.app");
    } else if (w == "directory name") {
      std::filesystem::create_directory(pc.dir() / "sub");
    }
    bool guard_ran = false;
    int code = pc.run([&](pc::Machine& m) {
      m.at_exit([&] { guard_ran = true; });
      m.console().gotoxy(10, 4);
      pc::TextFile f;
      m.dos().create(f, c.name);
      m.dos().writeln(f, "a line");
      m.dos().close(f);
      ADD_FAILURE() << c.what << ": no error";
    });
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_TRUE(guard_ran) << c.what;
    std::string report = "Runtime error " + std::to_string(c.code) + ".";
    EXPECT_EQ(pc.row_text(5, 1, static_cast<int>(report.size())), report) << c.what;
    if (c.reason) {
      EXPECT_EQ(pc.machine().exit_reason, c.reason) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(pc.dir() / "x.app"));
  }
}

TEST(Dos, EveryCharacterDosRejectsGivesError123) {
  std::string bad = " \"*+,/:;<=>?[\\]|\x01\x1F\x7F";
  for (char c : bad) {
    Pc pc;
    std::string name = std::string("A") + c + "B.app";
    int code = pc.run([&](pc::Machine& m) {
      pc::TextFile f;
      m.dos().create(f, name);
    });
    EXPECT_EQ(code, 123) << int(c);
    EXPECT_TRUE(std::filesystem::is_empty(pc.dir())) << int(c);
  }
}

}  // namespace

namespace {

TEST(Dos, UsingAFileThatIsNotOpenIsError103) {
  for (int op = 0; op < 2; ++op) {
    testkit::Pc pc;
    int code = pc.run([&](pc::Machine& m) {
      pc::TextFile f;
      m.dos().create(f, "ONCE.txt");
      m.dos().close(f);
      if (op == 0) m.dos().close(f);
      if (op == 1) m.dos().writeln(f, "late");
    });
    EXPECT_EQ(code, 103) << op;
    EXPECT_EQ(pc.read_file("ONCE.txt"), "");
  }
}

}  // namespace
