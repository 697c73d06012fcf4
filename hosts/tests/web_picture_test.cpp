// The browser host's picture: its dots looked up in its colours are the
// renderer's picture, and what it reports as changed is what the page must
// upload again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/web/indexed_picture.h"
#include "pc/renderer.h"
#include "pc/vga.h"

namespace hosts::web {
namespace {

// The renderer's picture of `inputs`.
std::vector<std::uint32_t> rendered(const pc::FrameInputs& inputs) {
  pc::Frame frame;
  pc::render(inputs, frame);
  return frame.pixels;
}

// The picture drawn from the dots and the colours, as the page's shader and
// its fallback draw it: 0x00RRGGBB, mode 13h's dots each two wide.
std::vector<std::uint32_t> looked_up(const IndexedPicture& p) {
  std::vector<std::uint32_t> out;
  const int repeat = p.picture_width() / p.width();
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.picture_width(); ++x) {
      const std::size_t i = p.dots()[static_cast<std::size_t>(y * p.width() + x / repeat)];
      const std::uint8_t* c = &p.colours()[i * 4];
      out.push_back(static_cast<std::uint32_t>(c[0]) << 16 | c[1] << 8 | c[2]);
    }
  return out;
}

void write_text(pc::Vga& vga, int column, int row, const std::string& text, std::uint8_t attr) {
  for (char ch : text) {
    const auto at = static_cast<std::uint16_t>((row * 80 + column++) * 2);
    vga.b800()[at] = static_cast<std::uint8_t>(ch);
    vga.b800()[static_cast<std::uint16_t>(at + 1)] = attr;
  }
}

// Every character in every attribute, line-drawing ones (their ninth dot)
// and blinking ones included, and a cursor.
pc::Vga text_screen() {
  pc::Vga vga;
  vga.set_mode(3);
  for (int i = 0; i < 2000; ++i) {
    vga.b800()[static_cast<std::uint16_t>(i * 2)] = static_cast<std::uint8_t>(i);
    vga.b800()[static_cast<std::uint16_t>(i * 2 + 1)] = static_cast<std::uint8_t>(i * 7);
  }
  vga.set_cursor(5, 3);
  vga.set_cursor_type(6, 15);
  return vga;
}

// A mode 13h screen whose DAC entries all differ, with a split.
pc::Vga graphics_screen() {
  pc::Vga vga;
  vga.set_mode(0x13);
  std::vector<std::uint8_t> dac(768);
  for (int i = 0; i < 768; ++i)
    dac[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 64);
  vga.set_dac_block(0, 256, dac.data());
  for (int i = 0; i < 64000; ++i)
    vga.a000()[static_cast<std::uint16_t>(i)] = static_cast<std::uint8_t>((i % 320) / 3 + i / 320);
  vga.set_crtc(0x18, 150);   // the line compare: the start of memory below line 150
  vga.set_crtc(0x0C, 0x01);  // the start address, 256 x 4 bytes in
  return vga;
}

TEST(WebPicture, DotsThroughTheColoursAreTheRenderersPicture) {
  const pc::Vga text = text_screen(), graphics = graphics_screen();
  // Frames 0 and 24: the blink and the cursor on, then both off.
  for (const auto& [what, vga, frame] :
       {std::tuple{"text", &text, 0}, std::tuple{"text, blink off", &text, 24},
        std::tuple{"mode 13h", &graphics, 0}}) {
    const pc::FrameInputs inputs = pc::frame_inputs(*vga, static_cast<std::uint64_t>(frame));
    IndexedPicture picture;
    picture.update(inputs);
    pc::Frame want;
    pc::render(inputs, want);
    EXPECT_EQ(picture.picture_width(), want.width) << what;
    EXPECT_EQ(picture.height(), want.height) << what;
    EXPECT_EQ(looked_up(picture), want.pixels) << what;
  }
}

TEST(WebPicture, ReportsTheRowsAndColoursThatChanged) {
  pc::Vga vga = text_screen();
  vga.set_cursor_type(0x20, 0);  // hidden: the frame number plays no part
  IndexedPicture picture;
  const auto change = [&] { return picture.update(pc::frame_inputs(vga, 0)); };
  IndexedPicture::Change c = change();
  EXPECT_EQ(c.rows, (pc::RowBand{0, 400}));
  EXPECT_TRUE(c.colours);
  EXPECT_FALSE(change().any()) << "nothing new";

  // The DAC alone: the colours, no dots.
  const std::uint8_t grey[3] = {20, 20, 20};
  vga.set_dac_block(7, 1, grey);
  c = change();
  EXPECT_TRUE(c.colours);
  EXPECT_EQ(c.rows.count, 0);

  // A cell on row 10: its 16 lines.
  write_text(vga, 40, 10, "x", 0x1F);
  c = change();
  EXPECT_FALSE(c.colours);
  EXPECT_EQ(c.rows, (pc::RowBand{160, 16}));

  // Text written while every colour is black (as under a fade) changes
  // dots, though no colour on the screen changes; after the fade the
  // picture is the renderer's.
  std::vector<std::uint8_t> dac(768, 0);
  vga.set_dac_block(0, 256, dac.data());
  change();
  write_text(vga, 0, 24, "written in the dark", 0x4E);
  c = change();
  EXPECT_EQ(c.rows, (pc::RowBand{384, 16}));
  for (int i = 0; i < 768; ++i)
    dac[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 63);
  vga.set_dac_block(0, 256, dac.data());
  c = change();
  EXPECT_TRUE(c.colours);
  EXPECT_EQ(c.rows.count, 0);
  EXPECT_EQ(looked_up(picture), rendered(pc::frame_inputs(vga, 0)));

  // Another mode: every row, at the new width.
  vga.set_mode(0x13);
  c = change();
  EXPECT_EQ(c.rows, (pc::RowBand{0, 400}));
  EXPECT_EQ(picture.width(), 320);
  EXPECT_EQ(looked_up(picture), rendered(pc::frame_inputs(vga, 0)));
}

// Text is drawn again only where the inputs changed: after each of these
// steps the picture kept is still the renderer's, and the rows reported
// are the ones that changed.
TEST(WebPicture, TextRedrawnInPartsStaysTheRenderersPicture) {
  pc::Vga vga = text_screen();       // a cursor at column 5, row 3; blinking cells
  write_text(vga, 5, 3, "x", 0x1F);  // where the cursor shows, and will
  write_text(vga, 70, 20, "y", 0x1F);
  IndexedPicture picture;
  picture.update(pc::frame_inputs(vga, 0));
  struct Step {
    const char* what;
    std::uint64_t frame;
    void (*change)(pc::Vga&);
    pc::RowBand rows;  // count -1: not checked
  };
  const Step steps[] = {
      {"the cursor's phase off", 8, [](pc::Vga&) {}, {3 * 16 + 6, 10}},
      {"the cursor's phase on, the blinking cells' off", 16, [](pc::Vga&) {}, {0, -1}},
      {"the cursor's phase off again", 24, [](pc::Vga&) {}, {3 * 16 + 6, 10}},
      {"the cursor moved in its off phase", 24, [](pc::Vga& v) { v.set_cursor(70, 20); }, {0, 0}},
      {"the cursor on where it moved", 32, [](pc::Vga&) {}, {0, -1}},
      {"a cell written", 32, [](pc::Vga& v) { write_text(v, 0, 12, "A", 0x07); }, {12 * 16, 16}},
      {"the cursor moved back",
       32,
       [](pc::Vga& v) { v.set_cursor(5, 3); },
       {3 * 16 + 6, 20 * 16 - 3 * 16 + 10}},
      {"nothing changed", 32, [](pc::Vga&) {}, {0, 0}},
      {"mode 13h and back",
       32,
       [](pc::Vga& v) {
         v.set_mode(0x13);
         v.set_mode(3);
         write_text(v, 10, 5, "back", 0x1E);
       },
       {0, 400}},
  };
  for (const Step& step : steps) {
    step.change(vga);
    const pc::FrameInputs inputs = pc::frame_inputs(vga, step.frame);
    const IndexedPicture::Change c = picture.update(inputs);
    if (step.rows.count >= 0) {
      EXPECT_EQ(c.rows, step.rows) << step.what;
    }
    EXPECT_EQ(looked_up(picture), rendered(inputs)) << step.what;
  }
}

}  // namespace
}  // namespace hosts::web
