// Where a remembered window position puts the window on the screens there are now.
#include "app/WindowPlace.h"

#include <gtest/gtest.h>

namespace corbelle {
namespace {

TEST(WindowPlace, TheWindowIsMovedOnlyAsFarAsItTakesToLieOnAScreen) {
  const QRect full(0, 0, 1920, 1040);
  // The same screen at 200 %: half as many pixels in each direction.
  const QRect scaled(0, 0, 960, 520);
  const QRect right(1920, 0, 1280, 1024);
  const QSize window(712, 245);
  const struct {
    const char* what;
    QPoint at;
    std::vector<QRect> screens;
    QPoint expected;
  } cases[] = {
      {"on the screen", {600, 400}, {full}, {600, 400}},
      {"remembered at 100 %, now at 200 %", {900, 500}, {scaled}, {248, 275}},
      {"past the left and top edges", {-300, -50}, {full}, {0, 0}},
      {"larger than the screen", {100, 100}, {QRect(0, 0, 640, 200)}, {0, 0}},
      {"on the second screen", {2000, 700}, {full, right}, {2000, 700}},
      {"across both, mostly on the second", {1800, 100}, {full, right}, {1920, 100}},
      {"its screen gone", {2500, 300}, {full}, {1208, 300}},
      {"below the screens, nearer the second", {2600, 3000}, {full, right}, {2488, 779}},
      {"no screens at all", {2500, 300}, {}, {2500, 300}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WindowPlace::OnScreens(QRect(c.at, window), c.screens), c.expected) << c.what;
}

} // namespace
} // namespace corbelle
