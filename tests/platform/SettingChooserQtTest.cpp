// The chooser of a sound-file type's setting on Qt's offscreen platform.
#include "platform/codecs/soundfile/QtSettingChooser.h"
#include "support/Application.h"
#include "support/Control.h"
#include "support/WhileModal.h"

#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QStyle>

#include <gtest/gtest.h>

namespace corbelle::platform {
namespace {

// The window manager draws the title in the frame, which is as wide as the dialog: the dialog
// leaves room for the whole title in bold and for the frame's icon and three buttons beside it.
TEST(SettingChooserQt, ListsTheChoicesAndIsWideEnoughForItsWholeTitle) {
  test::EnsureApplication();
  QtSettingChooser chooser;
  const SettingChooser::Request request{0,         "Select Ogg Vorbis output format",
                                        "Quality", {"0 (smallest)", "5", "10 (best)"},
                                        1,         std::nullopt};
  std::optional<SettingChooser::Answer> chosen;
  test::WhileModal(
      [&] { chosen = chooser.Choose(request); },
      [&](QWidget& window) {
        auto& dialog = dynamic_cast<QDialog&>(window);
        EXPECT_EQ(dialog.windowTitle(), "Select Ogg Vorbis output format");
        QFont bold = dialog.font();
        bold.setBold(true);
        const int button = dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog);
        EXPECT_GE(dialog.width(),
                  QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + 4 * button);
        auto* list = test::Control<QComboBox>(dialog, QtSettingChooser::kChoiceList);
        EXPECT_EQ(list->currentText(), "5");
        EXPECT_EQ(dialog.findChild<QComboBox*>(QtSettingChooser::kBesideList), nullptr);
        list->setCurrentIndex(2);
        dialog.accept();
      });
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->choice, 2u);
  EXPECT_FALSE(chosen->beside);
}

// FLAC's depth is a second list beside the level, opened at the depth chosen before; the answer
// carries what each list shows at OK.
TEST(SettingChooserQt, ASecondListBesideTheFirstAnswersItsOwnChoice) {
  test::EnsureApplication();
  QtSettingChooser chooser;
  const SettingChooser::Request request{
      0,
      "Select FLAC output format",
      "Compression level",
      {"0 (fastest)", "5", "8 (smallest)"},
      1,
      SettingChooser::List{"Bits per sample", {"16 Bit", "24 Bit"}, 1}};
  std::optional<SettingChooser::Answer> chosen;
  test::WhileModal([&] { chosen = chooser.Choose(request); },
                   [&](QWidget& window) {
                     auto* depth = test::Control<QComboBox>(window, QtSettingChooser::kBesideList);
                     EXPECT_EQ(depth->currentText(), "24 Bit");
                     depth->setCurrentIndex(0);
                     dynamic_cast<QDialog&>(window).accept();
                   });
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->choice, 1u);
  EXPECT_EQ(chosen->beside, 0u);
}

} // namespace
} // namespace corbelle::platform
