// DOS text files and the run-time output check.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "file_size_limit.h"
#include "testkit.h"

namespace {

using testkit::Pc;
namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in a directory, hidden ones too.
std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

using testkit::FileSizeLimit;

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
       "runtime error 101 (disk write error) writing FULL.app: File too large"},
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
    } else if (w == "directory name") {
      std::filesystem::create_directory(pc.dir() / "sub");
    }
    std::optional<FileSizeLimit> limit;
    if (w == "disk full") limit.emplace(4);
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
    limit.reset();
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

// Whatever stands at the name is replaced by a new plain file, never written
// through, and the file a link pointed to stays as it was.
TEST(Dos, LinksAtTheNameAreReplacedNeverWrittenThrough) {
  struct Case {
    const char* what;
    const char* entry;  // what stands in the directory
    const char* kind;
  } cases[] = {
      {"symbolic link", "AB!QOR.app", "symlink"},
      {"dangling symbolic link", "AB!QOR.app", "dangling"},
      {"symbolic link named in another case", "ab!qor.APP", "symlink"},
      {"hard link", "AB!QOR.app", "hard"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    testkit::TempDir outside;
    const fs::path target = outside.path() / "t";
    if (std::string(c.kind) != "dangling") std::ofstream(target) << "precious";
    if (std::string(c.kind) == "hard")
      fs::create_hard_link(target, pc.dir() / c.entry);
    else
      fs::create_symlink(target, pc.dir() / c.entry);
    const int code = pc.run([](pc::Machine& m) {
      pc::TextFile f;
      m.dos().create(f, "AB!QOR.app");
      m.dos().writeln(f, "typed");
      m.dos().close(f);
    });
    EXPECT_EQ(code, 0) << pc.machine().exit_reason;
    EXPECT_EQ(entries(pc.dir()), std::vector<std::string>{c.entry});
    const fs::path made = pc.dir() / c.entry;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(made)));
    EXPECT_EQ(fs::hard_link_count(made), 1u);
    EXPECT_EQ(slurp(made), "typed\r\n");
    if (std::string(c.kind) == "dangling") {
      EXPECT_FALSE(fs::exists(target));
    } else {
      EXPECT_EQ(slurp(target), "precious");
    }
  }
}

// A FIFO, socket or directory at the name (in any case) gives error 5 at
// once: nothing is opened, so nothing waits for a reader.
TEST(Dos, SpecialFilesAtTheNameGiveError5WithoutBlocking) {
  // Should the FIFO ever be opened the process would hang: end it instead.
  alarm(30);
  for (const char* kind : {"fifo", "fifo in another case", "socket", "directory in another case"}) {
    SCOPED_TRACE(kind);
    Pc pc;
    const std::string k = kind;
    const fs::path at =
        pc.dir() / (k.find("another case") != std::string::npos ? "x.APP" : "X.app");
    int listener = -1;
    if (k.rfind("fifo", 0) == 0) {
      ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
    } else if (k == "socket") {
      listener = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      ASSERT_LT(at.string().size(), sizeof addr.sun_path);
      std::strcpy(addr.sun_path, at.c_str());
      ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    } else {
      fs::create_directory(at);
    }
    const int code = pc.run([](pc::Machine& m) {
      pc::TextFile f;
      m.dos().create(f, "X.app");
      ADD_FAILURE() << "created";
    });
    if (listener >= 0) close(listener);
    EXPECT_EQ(code, 5);
    EXPECT_NE(pc.machine().exit_reason.find("runtime error 5 (file access denied) creating X.app"),
              std::string::npos)
        << pc.machine().exit_reason;
    EXPECT_EQ(entries(pc.dir()), std::vector<std::string>{at.filename().string()});
  }
  alarm(0);
}

// The file takes its name when it is closed: until then an earlier file of
// that name is whole, and a run that ends first keeps what was written as
// NAME.partial, with a note for standard error.
TEST(Dos, AFileTakesItsNameOnlyWhenClosed) {
  Pc pc;
  std::ofstream(pc.dir() / "AB!QOR.app") << "complete";
  int code = pc.run([&](pc::Machine& m) {
    pc::TextFile f;
    m.dos().create(f, "AB!QOR.app");
    m.dos().writeln(f, "half");
    EXPECT_EQ(pc.read_file("AB!QOR.app"), "complete");
    EXPECT_EQ(entries(pc.dir()).size(), 2u);  // and the one being written
    m.dos().exit(255);
  });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(entries(pc.dir()), (std::vector<std::string>{"AB!QOR.app", "AB!QOR.app.partial"}));
  EXPECT_EQ(pc.read_file("AB!QOR.app"), "complete");
  EXPECT_EQ(pc.read_file("AB!QOR.app.partial"), "half\r\n");
  EXPECT_EQ(pc.machine().notes,
            std::vector<std::string>{
                "AB!QOR.app was not finished: what was written is kept as AB!QOR.app.partial"});

  // A write error keeps the fragment too; the earlier file still stands.
  {
    FileSizeLimit limit(3);
    code = pc.run([](pc::Machine& m) {
      pc::TextFile f;
      m.dos().create(f, "ab!qor.APP");
      m.dos().writeln(f, "longer than three bytes");
      m.dos().close(f);
    });
  }
  EXPECT_EQ(code, 101);
  EXPECT_EQ(pc.read_file("AB!QOR.app"), "complete");
  EXPECT_EQ(pc.read_file("AB!QOR.app.partial"), "lon");

  // A complete file replaces the earlier one, keeping its permission bits.
  fs::permissions(pc.dir() / "AB!QOR.app", fs::perms::owner_read | fs::perms::owner_write);
  code = pc.run([](pc::Machine& m) {
    pc::TextFile f;
    m.dos().create(f, "ab!QOR.app");
    m.dos().writeln(f, "whole");
    m.dos().close(f);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(pc.read_file("AB!QOR.app"), "whole\r\n");
  EXPECT_EQ(fs::status(pc.dir() / "AB!QOR.app").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(entries(pc.dir()), (std::vector<std::string>{"AB!QOR.app", "AB!QOR.app.partial"}));
}

// The current directory is the one held at the start: renamed, with a link
// to elsewhere planted at its old path, it still takes the files.
TEST(Dos, TheCurrentDirectoryIsHeldOpen) {
  Pc pc;
  const fs::path old_path = pc.dir() / "run", new_path = pc.dir() / "moved",
                 elsewhere = pc.dir() / "elsewhere";
  fs::create_directories(old_path);
  fs::create_directories(elsewhere);
  pc.machine().dos().set_current_dir(old_path);
  const int code = pc.run([&](pc::Machine& m) {
    pc::TextFile f;
    m.dos().create(f, "ONE.app");
    m.dos().close(f);
    fs::rename(old_path, new_path);
    fs::create_directory_symlink(elsewhere, old_path);
    m.dos().create(f, "TWO.app");
    m.dos().writeln(f, "two");
    m.dos().close(f);
  });
  EXPECT_EQ(code, 0) << pc.machine().exit_reason;
  EXPECT_EQ(entries(new_path), (std::vector<std::string>{"ONE.app", "TWO.app"}));
  EXPECT_EQ(slurp(new_path / "TWO.app"), "two\r\n");
  EXPECT_TRUE(fs::is_empty(elsewhere));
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
