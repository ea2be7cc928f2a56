// Zoom steps of the window's zoom keys and wheel.
#include "framework/zoom.h"

#include <gtest/gtest.h>

namespace {

TEST(ZoomSteps, StepThroughTheUsualLevelsAndHoldAtTheEnds) {
  struct Case {
    double from;
    int direction;
    double to;
  } const cases[] = {
      {1.0, +1, 1.1},   {1.1, +1, 1.25},  {1.25, +1, 1.5}, {4.0, +1, 5.0},  {5.0, +1, 5.0},
      {1.0, -1, 0.9},   {0.9, -1, 0.8},   {0.5, -1, 1.0 / 3}, {1.0 / 3, -1, 0.25}, {0.25, -1, 0.25},
      {1.0 / 3, +1, 0.5}, {2.0 / 3, +1, 0.75}, {0.75, -1, 2.0 / 3},
      // A level set by another route: the next listed level in that direction.
      {1.05, +1, 1.1},  {1.05, -1, 1.0},  {0.1, +1, 0.25}, {9.0, -1, 5.0},  {9.0, +1, 5.0}, {0.1, -1, 0.25},
      // Rounding off a listed level does not count as a step.
      {1.1000001, +1, 1.25}, {1.0999999, -1, 1.0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(fw::next_zoom_level(c.from, c.direction), c.to) << c.from << " by " << c.direction;
}

}  // namespace
