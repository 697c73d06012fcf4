// The line editor and the key reader: the key table, the field's look while
// and after editing in both programs' variants, and the cursor.
#include <string>
#include <tuple>
#include <vector>

#include "fx_testing.h"
#include "textfx/textfx.h"

namespace {

using textfx::Variant;

constexpr int field_x = 10;
constexpr int field_y = 5;
constexpr std::uint8_t backdrop_attr = 0x4E;

struct Look {
  std::uint8_t answer_attr;
  std::uint8_t filler;
  std::uint8_t filler_attr;
};

Look editing_look(Variant v) {
  return v == Variant::member ? Look{9, '.', 7} : Look{15, 0xB0, 8};
}
Look final_look(Variant v) {
  return v == Variant::member ? Look{1, '.', 8} : Look{7, ' ', 8};
}

// Row 5 full of 'Z' so that cells the field must not touch show.
void draw_backdrop(pc::Console& con) {
  con.gotoxy(1, field_y);
  con.set_attr(backdrop_attr);
  con.write(std::string(80, 'Z'));
}

// The field's cells as the look says they should be for `answer`.
void expect_field(testkit::Pc& pc, const std::string& answer, int capacity, const Look& look) {
  for (int i = 0; i < capacity; ++i) {
    SCOPED_TRACE("cell " + std::to_string(i + 1));
    const int col = field_x + i;
    if (i < static_cast<int>(answer.size())) {
      EXPECT_EQ(pc.char_at(col, field_y), static_cast<std::uint8_t>(answer[i]));
      EXPECT_EQ(pc.attr_at(col, field_y), look.answer_attr);
    } else {
      EXPECT_EQ(pc.char_at(col, field_y), look.filler);
      EXPECT_EQ(pc.attr_at(col, field_y), look.filler_attr);
    }
  }
  // Nothing outside the field.
  EXPECT_EQ(pc.char_at(field_x - 1, field_y), 'Z');
  EXPECT_EQ(pc.attr_at(field_x - 1, field_y), backdrop_attr);
  if (field_x + capacity <= 80) {
    EXPECT_EQ(pc.char_at(field_x + capacity, field_y), 'Z');
    EXPECT_EQ(pc.attr_at(field_x + capacity, field_y), backdrop_attr);
  }
}

struct EditCase {
  const char* name;
  int capacity;
  const char* keys;  // typed into the field before it ends
  const char* answer;
  int cursor_offset;  // cursor column - x during the next key wait
};

const EditCase edit_cases[] = {
    {"Plain", 5, R"("abc")", "abc", 3},
    {"CapacityReachedIgnoresMore", 5, R"("abcdefg")", "abcde", 5},
    {"FullFieldHasNoFiller", 5, R"("abcde")", "abcde", 5},
    {"BackspaceAtOne", 5, R"(<Backspace> "ab" <Home> <Backspace>)", "ab", 0},
    {"LeftAtOne", 5, R"("ab" <Home> <Left>)", "ab", 0},
    {"RightAtLengthPlusOne", 5, R"("ab" <Right> <Right>)", "ab", 2},
    {"RightInside", 5, R"("abc" <Home> <Right>)", "abc", 1},
    {"BackspaceInMiddle", 5, R"("abcd" <Left> <Backspace>)", "abd", 2},
    {"DeleteAtEnd", 5, R"("abc" <Del>)", "abc", 3},
    {"DeleteInMiddle", 5, R"("abcd" <Left> <Left> <Left> <Del>)", "acd", 1},
    {"OverwriteInMiddle", 5, R"("abcd" <Home> <Right> "XY")", "aXYd", 3},
    {"EndOnLastCharacter", 5, R"("abc" <Home> <End>)", "abc", 2},
    {"EndThenTyping", 5, R"("abc" <Home> <End> "Z")", "abZ", 3},
    {"EndOnEmptyStaysAtOne", 5, R"(<End>)", "", 0},
    {"EndOnEmptyThenTyping", 5, R"(<End> "q")", "q", 1},
    {"AltDClears", 5, R"("abc" <Alt-D>)", "", 0},
    {"AltDThenTyping", 5, R"("abc" <Left> <Alt-D> "x")", "x", 1},
    {"CapacityOne", 1, R"("xy")", "x", 1},
    {"CapacityOneOverwrite", 1, R"("x" <Home> "y" "z")", "y", 1},
    {"ControlCodesAnd255Ignored", 5, R"("a" <char:255> <Tab> <char:1> <char:31> <char:7> "b")",
     "ab", 2},
    {"UnlistedExtendedKeysIgnored", 5, R"("ab" <Up> <Down> <scan:59> "c")", "abc", 3},
    {"HighCharactersTyped", 5, R"(<char:254> <char:176> <char:32>)", "\xFE\xB0 ", 3},
};

class EditorKeys : public testing::TestWithParam<std::tuple<Variant, EditCase>> {};

// While the field waits for its next key: the editing look and the cursor.
TEST_P(EditorKeys, EditingLookAndCursor) {
  const Variant variant = std::get<0>(GetParam());
  const EditCase& c = std::get<1>(GetParam());
  testkit::Pc pc(c.keys);
  pc::ShortString answer(255);
  int code = pc.run([&](pc::Machine& m) {
    textfx::Fx fx(m, variant);
    draw_backdrop(m.console());
    fx.edit_field(answer, field_x, field_y, c.capacity);
  });
  EXPECT_EQ(code, 255);  // the script ran out at the next key wait
  EXPECT_EQ(answer.str(), c.answer);
  expect_field(pc, c.answer, c.capacity, editing_look(variant));
  EXPECT_EQ(pc.con().wherex(), field_x + c.cursor_offset);
  EXPECT_EQ(pc.con().wherey(), field_y);
  EXPECT_TRUE(pc.vga().cursor_visible());
  EXPECT_EQ(pc.vga().cursor_start_line(), 13);
  EXPECT_EQ(pc.vga().cursor_end_line(), 14);
}

// Enter and Esc both end the field with the answer as typed and its final look.
TEST_P(EditorKeys, EnterAndEscEndWithFinalLook) {
  const Variant variant = std::get<0>(GetParam());
  const EditCase& c = std::get<1>(GetParam());
  pc::TextScreen page_after_enter{};
  for (bool esc : {false, true}) {
    SCOPED_TRACE(esc ? "Esc" : "Enter");
    testkit::Pc pc(std::string(c.keys) + (esc ? " <Esc>" : " <Enter>"));
    pc::ShortString answer(255);
    int code = pc.run([&](pc::Machine& m) {
      textfx::Fx fx(m, variant);
      draw_backdrop(m.console());
      fx.edit_field(answer, field_x, field_y, c.capacity);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(answer.str(), c.answer);
    expect_field(pc, c.answer, c.capacity, final_look(variant));
    EXPECT_FALSE(pc.vga().cursor_visible());
    EXPECT_EQ(pc.vga().crtc(0x0A), 0x20);
    EXPECT_EQ(pc.vga().crtc(0x0B), 0x20);
    if (esc)
      EXPECT_EQ(pc.text_page(), page_after_enter);
    else
      page_after_enter = pc.text_page();
  }
}

INSTANTIATE_TEST_SUITE_P(, EditorKeys,
                         testing::Combine(testing::Values(Variant::member, Variant::board),
                                          testing::ValuesIn(edit_cases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == Variant::member
                                                  ? "Member"
                                                  : "Board") +
                                  std::get<1>(info.param).name;
                         });

// The variable's old value is emptied at entry and never shown.
TEST(Editor, OldValueIsDiscarded) {
  testkit::Pc pc("");
  pc::ShortString answer(20, "OLD");
  int code = pc.run([&](pc::Machine& m) {
    textfx::Fx fx(m, Variant::member);
    draw_backdrop(m.console());
    fx.edit_field(answer, field_x, field_y, 6);
  });
  EXPECT_EQ(code, 255);
  EXPECT_TRUE(answer.empty());
  expect_field(pc, "", 6, editing_look(Variant::member));
  EXPECT_EQ(pc.con().wherex(), field_x);
}

// With the skip flag set the field is emptied and nothing is drawn or read.
TEST(Editor, SkipFlagEmptiesAndReturnsAtOnce) {
  testkit::Pc pc("");  // any key wait would end the run
  pc::ShortString answer(20, "OLD");
  const bool skip = true;
  pc::TextScreen before{};
  int code = pc.run([&](pc::Machine& m) {
    textfx::Fx fx(m, Variant::member);
    draw_backdrop(m.console());
    before = pc.text_page();
    fx.edit_field(answer, field_x, field_y, 6, &skip);
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(answer.empty());
  EXPECT_EQ(pc.text_page(), before);
}

TEST(Editor, ClearSkipFlagEditsNormally) {
  testkit::Pc pc(R"("hi" <Enter>)");
  pc::ShortString answer(20);
  const bool skip = false;
  EXPECT_EQ(pc.run([&](pc::Machine& m) {
    textfx::Fx(m, Variant::member).edit_field(answer, field_x, field_y, 6, &skip);
  }),
            0);
  EXPECT_EQ(answer.str(), "hi");
}

// The masked editor keeps the typed answer and shows one mask character per
// character, in the variant's colours.
TEST(Editor, MaskedFieldShowsTheMaskOnly) {
  testkit::Pc pc(R"("abcd" <Left> <Backspace> <Enter>)");
  pc::ShortString answer(10, "old");
  EXPECT_EQ(pc.run([&](pc::Machine& m) {
    textfx::Fx fx(m, Variant::board);
    draw_backdrop(m.console());
    fx.edit_masked_field(answer, field_x, field_y, 6, '*');
  }),
            0);
  EXPECT_EQ(answer.str(), "abd");
  expect_field(pc, "***", 6, final_look(Variant::board));
}

// A field declared wider than its variable stops typing where the variable
// is full, and the cursor stays just past the answer.
TEST(Editor, FieldWiderThanVariableStopsAtVariable) {
  testkit::Pc pc(R"("abcdef")");
  pc::ShortString answer(3);
  int code = pc.run([&](pc::Machine& m) {
    textfx::Fx fx(m, Variant::board);
    draw_backdrop(m.console());
    fx.edit_field(answer, field_x, field_y, 5);
  });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(answer.str(), "abc");
  expect_field(pc, "abc", 5, editing_look(Variant::board));
  EXPECT_EQ(pc.con().wherex(), field_x + 3);
}

// A field that ends in column 80 draws no further than the row.
TEST(Editor, FieldAtRightEdge) {
  testkit::Pc pc(R"("abcd" <Enter>)");
  pc::ShortString answer(10);
  pc::TextScreen before{};
  EXPECT_EQ(pc.run([&](pc::Machine& m) {
    before = pc.text_page();
    textfx::Fx fx(m, Variant::member);
    fx.edit_field(answer, 77, 3, 4);
  }),
            0);
  EXPECT_EQ(answer.str(), "abcd");
  EXPECT_EQ(fxtest::chars_at(pc, 77, 3, 4), "abcd");
  EXPECT_EQ(fxtest::attrs_at(pc, 77, 3, 4), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_TRUE(fxtest::same_row(pc.text_page(), 4, before, 4));
}

// The sign tells extended keys from characters; the wait takes program time.
TEST(GetKey, SignSeparatesExtendedKeys) {
  testkit::Pc pc(R"(<Right> "M" <Home> <wait:250> <Alt-D> <Del> <char:255>)");
  std::vector<pc::KeyCode> keys;
  std::uint64_t alt_d_at_ms = 0;
  pc.run([&](pc::Machine& m) {
    textfx::Fx fx(m, Variant::board);
    for (int i = 0; i < 6; ++i) {
      keys.push_back(fx.get_key());
      if (i == 3) alt_d_at_ms = m.clock().now_ms();
    }
  });
  EXPECT_EQ(keys, (std::vector<pc::KeyCode>{-77, 77, -71, -32, -83, 255}));
  EXPECT_EQ(alt_d_at_ms, 250u);
}

TEST(ShapeCursor, ShapesSentToTheBios) {
  testkit::Pc pc;
  pc.run([&](pc::Machine& m) {
    textfx::Fx fx(m, Variant::member);
    fx.shape_cursor(13, 14);
    EXPECT_TRUE(pc.vga().cursor_visible());
    EXPECT_EQ(pc.vga().crtc(0x0A) & 0x3F, 13);
    EXPECT_EQ(pc.vga().crtc(0x0B) & 0x1F, 14);
    fx.shape_cursor(0, 0);  // hidden: the cursor-off bit in both
    EXPECT_FALSE(pc.vga().cursor_visible());
    EXPECT_EQ(pc.vga().crtc(0x0A), 0x20);
    EXPECT_EQ(pc.vga().crtc(0x0B), 0x20);
    fx.shape_cursor(1, 0);  // start below end: off the screen
    EXPECT_FALSE(pc.vga().cursor_visible());
    EXPECT_EQ(pc.vga().crtc(0x0A), 1);
    EXPECT_EQ(pc.vga().crtc(0x0B), 0);
  });
}

}  // namespace
