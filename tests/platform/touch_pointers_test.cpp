// Fingers keep their own pointer id while down and free it when lifted, never the mouse's and
// never one another's; copies to slow storage never overlap and no request is dropped.
#include <gtest/gtest.h>

#include "platform/touch_pointers.h"

namespace {

TEST(TouchPointersTest, EachFingerHoldsItsOwnIdUntilLifted) {
  TouchPointers fingers(1, 3);
  // Browsers number fingers freely: large, zero, or the identifier of one lifted a moment ago.
  EXPECT_EQ(fingers.Press(9000), 1);
  EXPECT_EQ(fingers.Press(0), 2);
  EXPECT_EQ(fingers.Press(9000), 1) << "a finger already down keeps its id";
  EXPECT_EQ(fingers.Find(0), 2);
  EXPECT_EQ(fingers.Find(5), -1);
  EXPECT_EQ(fingers.Press(-1), 3);
  EXPECT_EQ(fingers.Press(7), -1) << "more fingers than ids";
  EXPECT_EQ(fingers.Release(0), 2);
  EXPECT_EQ(fingers.Find(0), -1);
  EXPECT_EQ(fingers.Release(0), -1) << "a second lift frees nothing";
  // The freed id goes to the next finger; the others keep theirs.
  EXPECT_EQ(fingers.Press(7), 2);
  EXPECT_EQ(fingers.Find(9000), 1);
  EXPECT_EQ(fingers.Find(-1), 3);
  EXPECT_EQ(fingers.Release(12345), -1);
}

TEST(SerialCopyTest, RequestsDuringACopyMakeExactlyOneMore) {
  SerialCopy copies;
  EXPECT_TRUE(copies.Request());
  EXPECT_FALSE(copies.Request());
  EXPECT_FALSE(copies.Request());
  EXPECT_TRUE(copies.Finished()) << "the writes made during the copy still need one";
  EXPECT_TRUE(copies.running());
  EXPECT_FALSE(copies.Finished());
  EXPECT_FALSE(copies.running());
  EXPECT_TRUE(copies.Request()) << "idle again: the next request starts at once";
}

}  // namespace
