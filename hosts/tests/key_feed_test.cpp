// The type-ahead every host hands its keys on through.
#include "hosts/key_feed.h"

#include <gtest/gtest.h>

#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/scancodes.h"
#include "testkit.h"

namespace hosts {
namespace {

Keystroke letter(char c) {
  return {Keystroke::Kind::key, pc::scan::letter(c), static_cast<std::uint8_t>(c)};
}
const Keystroke ctrl_break{Keystroke::Kind::ctrl_break};

// The 20 letters overfill the BIOS queue: 15 go in and 5 stay in the feed. Taking two keys makes
// room for two more, which leaves 3, and the next key out is 'c' because 'a' and 'b' have gone.
TEST(KeyFeed, KeysWaitUntilTheBiosQueueHasRoom) {
  testkit::Pc pc;
  pc::Keyboard& kb = pc.machine().keyboard();
  KeyFeed feed;
  for (int i = 0; i < 20; ++i) feed.add(letter(static_cast<char>('a' + i)));
  EXPECT_TRUE(feed.feed(pc.machine()).typed);
  EXPECT_EQ(kb.queued(), pc::Keyboard::queue_capacity);
  EXPECT_EQ(feed.waiting(), 5u);
  EXPECT_FALSE(feed.feed(pc.machine()).any());  // no room yet
  kb.take();
  kb.take();
  feed.feed(pc.machine());
  EXPECT_EQ(feed.waiting(), 3u);
  EXPECT_EQ(kb.take()->ascii, 'c');  // in the order typed
}

// Nothing is fed before the break is added, so all 20 x's are still waiting and are dropped. The
// 'y' typed after it survives and comes out right behind the break's null keystroke.
TEST(KeyFeed, CtrlBreakGoesAtOnceAndDropsWhatWaitsBeforeIt) {
  testkit::Pc pc;
  pc::Keyboard& kb = pc.machine().keyboard();
  KeyFeed feed;
  for (int i = 0; i < 20; ++i) feed.add(letter('x'));
  feed.add(ctrl_break);
  feed.add(letter('y'));
  const KeyFeed::Fed fed = feed.feed(pc.machine());
  EXPECT_TRUE(fed.ctrl_break);
  EXPECT_TRUE(kb.break_pending());
  EXPECT_EQ(feed.waiting(), 0u);
  kb.take();  // the BIOS's null keystroke of the break
  EXPECT_EQ(kb.take()->ascii, 'y');
  EXPECT_FALSE(pc.machine().break_requested());  // the first is the program's to see
}

// The program never takes up the first break here, so it is still pending when the second arrives,
// and that one asks the machine to end the run.
TEST(KeyFeed, ASecondCtrlBreakEndsTheRun) {
  testkit::Pc pc;
  KeyFeed feed;
  feed.add(ctrl_break);
  feed.feed(pc.machine());
  EXPECT_FALSE(pc.machine().break_requested());
  feed.add(ctrl_break);
  feed.feed(pc.machine());
  EXPECT_TRUE(pc.machine().break_requested());
}

// With live input off, a key is discarded as it is added, so nothing waits even before the first
// feed.
TEST(KeyFeed, WithoutLiveInputOnlyCtrlBreakGoesThrough) {
  testkit::Pc pc;
  KeyFeed feed(false);
  feed.add(letter('a'));
  feed.add({Keystroke::Kind::toggle_fullscreen});
  EXPECT_EQ(feed.waiting(), 0u);
  feed.add(ctrl_break);
  EXPECT_TRUE(feed.feed(pc.machine()).ctrl_break);
  EXPECT_TRUE(pc.machine().keyboard().break_pending());
}

}  // namespace
}  // namespace hosts
