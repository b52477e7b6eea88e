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
  const SettingChooser::Request request{
      0, "Select Ogg Vorbis output format", "Quality", {"0 (smallest)", "5", "10 (best)"}, 1};
  std::optional<std::size_t> chosen;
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
        list->setCurrentIndex(2);
        dialog.accept();
      });
  EXPECT_EQ(chosen, 2u);
}

} // namespace
} // namespace corbelle::platform
