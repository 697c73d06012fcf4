// Snapshot files: the UTF-8 text page, the raw memory of each mode, PNG, errors.
#include "app/snapshot.h"

#include <gtest/gtest.h>
#include <png.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <sstream>

#include "file_size_limit.h"
#include "testkit.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Snapshot : public ::testing::Test {
 protected:
  testkit::TempDir tmp;
  const fs::path& dir = tmp.path();
};

TEST_F(Snapshot, TextPageAsUtf8LinesAndRawBytes) {
  pc::Vga vga;
  vga.set_mode(3);
  // Pairs of character and attribute. The text form shows code 0x00 as a space, so five visible
  // characters and 75 spaces make up the first line.
  const std::uint8_t top[] = {0xC9, 0x1F, 0xCD, 0x1F, 'H', 0x07, 'i', 0x07, 0x01, 0x07, 0x00, 0x07};
  vga.b800().write(0, top, sizeof top);
  // Row 25, column 80 is cell 24 * 80 + 79 = 1999, and at two bytes a cell its character lies at
  // 3998.
  vga.b800()[3998] = 0xFF;  // last cell: no-break space
  std::string want = "\u2554\u2550Hi\u263A" + std::string(75, ' ') + "\n";
  for (int row = 1; row < 24; ++row) want += std::string(80, ' ') + "\n";
  want += std::string(79, ' ') + "\u00A0\n";
  EXPECT_EQ(app::text_page_utf8(vga), want);

  ASSERT_TRUE(app::write_snapshot(vga, 0, dir / "s.txt"));
  EXPECT_EQ(slurp(dir / "s.txt"), want);
  ASSERT_TRUE(app::write_snapshot(vga, 0, dir / "s.bin"));
  const std::string bin = slurp(dir / "s.bin");
  ASSERT_EQ(bin.size(), 4000u);
  EXPECT_EQ(bin.substr(0, sizeof top), std::string(reinterpret_cast<const char*>(top), sizeof top));
  EXPECT_EQ(bin.substr(12, 4), std::string("\x20\x07\x20\x07", 4));  // the mode set's blank cells
}

TEST_F(Snapshot, GraphicsPlaneAndPngOfTheRenderedFrame) {
  pc::Vga vga;
  vga.set_mode(0x13);
  for (int i = 0; i < 64000; ++i)
    vga.a000()[static_cast<std::uint16_t>(i)] = static_cast<std::uint8_t>(i / 320);
  vga.a000()[64000] = 0xAA;  // beyond the plane: not part of the snapshot
  ASSERT_TRUE(app::write_snapshot(vga, 0, dir / "g.bin"));
  const std::string bin = slurp(dir / "g.bin");
  ASSERT_EQ(bin.size(), 64000u);
  EXPECT_EQ(static_cast<std::uint8_t>(bin[63999]), 199);

  ASSERT_TRUE(app::write_snapshot(vga, 0, dir / "g.PNG"));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "g.PNG").string().c_str()));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 400u);
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> px(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, px.data(), 0, nullptr));
  const pc::Frame f = pc::render(vga, 0);
  for (auto [x, y] : {std::pair{0, 0}, {639, 399}, {100, 37}, {321, 250}}) {
    const std::size_t at = (static_cast<std::size_t>(y) * 640 + x) * 3;
    const std::uint32_t got =
        static_cast<std::uint32_t>(px[at] << 16 | px[at + 1] << 8 | px[at + 2]);
    EXPECT_EQ(got, f.at(x, y)) << x << "," << y;
  }
}

TEST_F(Snapshot, UnknownTypeAndUnwritablePathAreReported) {
  pc::Vga vga;
  std::string error;
  EXPECT_FALSE(app::write_snapshot(vga, 0, dir / "s.gif", &error));
  EXPECT_NE(error.find(".gif"), std::string::npos) << error;
  std::ofstream(dir / "file") << "x";
  for (const char* name : {"file/s.png", "file/s.txt", "file/s.bin"}) {
    error.clear();
    EXPECT_FALSE(app::write_snapshot(vga, 0, dir / name, &error)) << name;
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }
  // A full disk fails the write, not just the create, and leaves nothing.
  if (testkit::FileSizeLimit::supported) {
    testkit::FileSizeLimit full(3);
    for (const char* name : {"full.png", "full.txt", "full.bin"}) {
      error.clear();
      EXPECT_FALSE(app::write_snapshot(vga, 0, dir / name, &error)) << name;
      EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
      EXPECT_FALSE(fs::exists(dir / name)) << name;
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // "file"
}

#ifndef _WIN32  // symbolic links and FIFOs: the Win32 backend's tests have its own
// A snapshot replaces a link at its name (the linked file is untouched) and
// refuses a FIFO there without waiting for a reader.
TEST_F(Snapshot, LinksAreReplacedAndSpecialFilesRefused) {
  alarm(30);  // should the FIFO ever be opened, the process ends instead of hanging
  pc::Vga vga;
  std::ofstream(dir / "target") << "precious";
  fs::create_symlink(dir / "target", dir / "s.txt");
  ASSERT_TRUE(app::write_snapshot(vga, 0, dir / "s.txt"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "s.txt")));
  EXPECT_EQ(fs::file_size(dir / "s.txt"), 25u * 81);
  std::ifstream in(dir / "target");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
  ASSERT_EQ(mkfifo((dir / "f.png").c_str(), 0644), 0);
  std::string error;
  EXPECT_FALSE(app::write_snapshot(vga, 0, dir / "f.png", &error));
  EXPECT_NE(error.find("a FIFO stands at the name"), std::string::npos) << error;
  alarm(0);
}
#endif

}  // namespace
