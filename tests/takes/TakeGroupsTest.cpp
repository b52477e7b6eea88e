#include "takes/TakeGroups.h"
#include "takes/LabelFile.h"

#include <gtest/gtest.h>

namespace corbelle {
namespace {

using Groups = std::vector<TakeGroups::Group>;

std::map<std::string, std::vector<std::string>> AsMap(const Groups& groups) {
  std::map<std::string, std::vector<std::string>> map;
  for (const auto& group : groups)
    map[group.name + (map.count(group.name) != 0 ? "#2" : "")] = group.parts;
  return map;
}

TEST(TakeGroupsTest, ASplitTakeIsOneWithItsPartsInOrder) {
  const struct {
    std::vector<std::string> files;
    std::map<std::string, std::vector<std::string>> takes;
  } cases[] = {
      {{"a.wav", "b.flac"}, {{"a.wav", {"a.wav"}}, {"b.flac", {"b.flac"}}}},
      {{"t-0002.wav", "t-0001.wav", "t-0003.wav"},
       {{"t.wav", {"t-0001.wav", "t-0002.wav", "t-0003.wav"}}}},
      // The first part kept the chosen name.
      {{"t.wav", "t-0002.wav"}, {{"t.wav", {"t.wav", "t-0002.wav"}}}},
      // Earlier versions' three digits.
      {{"t-001.mp3", "t-002.mp3"}, {{"t.mp3", {"t-001.mp3", "t-002.mp3"}}}},
      // A number that is no part: no first part, or a gap after the run.
      {{"song-2024.wav"}, {{"song-2024.wav", {"song-2024.wav"}}}},
      {{"t-0001.wav", "t-0003.wav"}, {{"t.wav", {"t-0001.wav"}}, {"t-0003.wav", {"t-0003.wav"}}}},
      // A take of that name beside a split one of the same name.
      {{"t.wav", "t-0001.wav"}, {{"t.wav", {"t-0001.wav"}}, {"t.wav#2", {"t.wav"}}}},
      // Past part 8999 the numbers grow by a 9 and a digit.
      {{"t-8999.wav", "t-909000.wav"},
       {{"t-8999.wav", {"t-8999.wav"}}, {"t-909000.wav", {"t-909000.wav"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.files.front());
    EXPECT_EQ(AsMap(TakeGroups::Of(c.files)), c.takes);
  }
}

TEST(TakeGroupsTest, PartsAndLabelsTakeTheNewName) {
  const TakeGroups::Group split{"t.wav", {"t-0001.wav", "t-0002.wav"}};
  EXPECT_EQ(TakeGroups::PartAs(split, 2, "n.wav"), "n-0002.wav");
  const TakeGroups::Group kept{"t.wav", {"t.wav", "t-0002.wav"}};
  EXPECT_EQ(TakeGroups::PartAs(kept, 1, "n.wav"), "n.wav");
  EXPECT_EQ(TakeGroups::PartAs(kept, 2, "n.wav"), "n-0002.wav");
  EXPECT_EQ(TakeGroups::PartAs({"t.wav", {"t.wav"}}, 1, "n.wav"), "n.wav");
  EXPECT_EQ(TakeGroups::LabelName("n.flac"), "n.txt");
}

TEST(LabelFileTest, ReadsTheLinesThatAreLabels) {
  const auto labels =
      LabelFile::Parse("1.5\t1.5\tverse\r\n2\t4.25\tchorus two\nnot a label\n-1\t2\tx\n7\t7\n");
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_DOUBLE_EQ(labels[0].start, 1.5);
  EXPECT_EQ(labels[0].text, "verse");
  EXPECT_DOUBLE_EQ(labels[1].end, 4.25);
  EXPECT_EQ(labels[1].text, "chorus two");
  EXPECT_DOUBLE_EQ(labels[2].start, 7);
  EXPECT_EQ(labels[2].text, "");
}

} // namespace
} // namespace corbelle
