#include "display/LiveDisplay.h"
#include "platform/desktop/canvas/FakeCanvas.h"

#include <vector>

#include <gtest/gtest.h>

namespace corbelle {
namespace {

using platform::FakeCanvas;

// The right edge of the last bar drawn on a level box.
int BarEnd(const FakeCanvas& box) {
  for (auto it = box.Calls().rbegin(); it != box.Calls().rend(); ++it)
    if (it->op == FakeCanvas::Op::FillRect) return it->x2;
  return -1;
}

class TickTest : public ::testing::Test {
protected:
  std::vector<std::int16_t> Stereo(std::int16_t left, std::int16_t right) const {
    std::vector<std::int16_t> block(5120);
    for (std::size_t i = 0; i < block.size(); i += 2) {
      block[i] = left;
      block[i + 1] = right;
    }
    return block;
  }

  FakeCanvas freq_{99, 18, 103, 22};
  FakeCanvas ampl_{99, 18, 103, 22};
  FakeCanvas vuL_{242, 9, 246, 13};
  FakeCanvas vuR_{242, 9, 246, 13};
  LiveDisplay display_{freq_, ampl_, vuL_, vuR_};
};

TEST_F(TickTest, ShowsSizeAndLengthWhileRecordingAndZeroAfterStop) {
  EXPECT_EQ(display_.Tick(std::vector<std::int16_t>(1024), 0, false, true, 0),
            (LiveDisplay::StatusTexts{"Filesize: 0 Bytes", "Length: 0:00"}));
  EXPECT_TRUE(ampl_.Calls().empty());

  const auto block = Stereo(16384, -8192);
  EXPECT_EQ(display_.Tick(block, 61500, true, true, 5000000),
            (LiveDisplay::StatusTexts{"Filesize: 4.8 MB", "Length: 1:02"}));
  EXPECT_EQ(BarEnd(vuL_), 123);
  EXPECT_EQ(BarEnd(vuR_), 62); // 61.5 to even
  EXPECT_FALSE(ampl_.Calls().empty());
  EXPECT_FALSE(freq_.Calls().empty());

  // Past 4 GiB the size is still shown whole.
  EXPECT_EQ(display_.Tick(block, 61500, true, true, 6442450944).fileSize, "Filesize: 6.0 GB");

  // Stopped: the texts go back, the pictures are left as they are.
  const auto drawnAmpl = ampl_.Calls().size();
  const auto drawnVu = vuL_.Calls().size();
  EXPECT_EQ(display_.Tick(block, 0, false, true, 5000000), LiveDisplay::IdleTexts());
  EXPECT_EQ(ampl_.Calls().size(), drawnAmpl);
  EXPECT_EQ(vuL_.Calls().size(), drawnVu);
}

TEST_F(TickTest, LevelsAverageThreePeaksAndSilenceShowsNoBar) {
  display_.Tick(Stereo(32767, 0), 0, true, true, 1);
  EXPECT_EQ(BarEnd(vuL_), 246);
  EXPECT_EQ(BarEnd(vuR_), 0);
  for (int i = 0; i < 2; ++i)
    display_.Tick(Stereo(0, 0), 0, true, true, 1);
  EXPECT_EQ(BarEnd(vuL_), 82); // (32767 + 1 + 1) / 3 of 246
  display_.Tick(Stereo(0, 0), 0, true, true, 1);
  EXPECT_EQ(BarEnd(vuL_), 0); // peaks of 1: 1/32768 of the width rounds to nothing
  EXPECT_EQ(BarEnd(vuR_), 0);
}

TEST_F(TickTest, MonoDrivesBothBarsAlike) {
  display_.Tick(Stereo(16384, -8192), 0, true, false, 1);
  EXPECT_EQ(BarEnd(vuL_), 123);
  EXPECT_EQ(BarEnd(vuR_), 123);
}

} // namespace
} // namespace corbelle
