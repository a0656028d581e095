// Where a caption says a sound comes from, for a listener turned four ways:
// the side of the sound relative to the way the player faces, on the ground
// plane (height does not count).
#include <gtest/gtest.h>

#include "game/ui/CaptionsView.h"

using engine::Vec3;
using D = CaptionsView::Direction;

TEST(CaptionsDirectionTest, TheSideOfASoundFollowsTheWayThePlayerFaces) {
  struct Case {
    Vec3 facing;
    Vec3 from;
    D expected;
  };
  const Vec3 at{2, 1.6f, 3};
  const Case cases[] = {
      // Facing -Z (our forward): a knock at -Z is ahead, +X right, +Z behind, -X left.
      {{0, 0, -1}, {2, 0, -5}, D::Ahead},   {{0, 0, -1}, {9, 4, 3}, D::Right},
      {{0, 0, -1}, {2, 1.6f, 9}, D::Behind}, {{0, 0, -1}, {-6, 1.6f, 3.5f}, D::Left},
      // Turned to face +X: the same knock at +X is now ahead and -Z is to the left.
      {{1, 0, 0}, {9, 4, 3}, D::Ahead},     {{1, 0, 0}, {2, 0, -5}, D::Left},
      // A view tilted down still faces its way over the ground.
      {{0, -0.9f, -0.3f}, {2, 0, -5}, D::Ahead},
      // Just inside the forward quarter, and just past it.
      {{0, 0, -1}, {2 + 0.9f, 1.6f, 3 - 1}, D::Ahead}, {{0, 0, -1}, {2 + 1.1f, 1.6f, 3 - 1}, D::Right},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CaptionsView::DirectionOf(at, c.facing, c.from), c.expected)
        << "facing " << c.facing.x << "," << c.facing.z << ", sound at " << c.from.x << "," << c.from.z;
}
