#include "platform/codecs/soundfile/QtSettingChooser.h"

#include "platform/desktop/controls/OwnerWindow.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QStyle>

namespace corbelle::platform {

// A window manager cuts a title longer than the frame has room for ("Select FL...ut format"): the
// chooser is as wide as its title in a bold face, with room beside it for the frame's icon and
// buttons, each about as wide as a title bar is high.
int QtSettingChooser::TitleWidth(const QWidget& dialog) {
  constexpr int kTitleBarControls = 5;
  QFont bold = dialog.font();
  bold.setBold(true);
  const int controls =
      kTitleBarControls * dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog);
  return QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + controls;
}

std::optional<std::size_t> QtSettingChooser::Choose(const Request& request) {
  QDialog dialog(OwnerWindow(request.owner));
  dialog.setWindowTitle(QString::fromStdString(request.title));
  auto* layout = new QFormLayout(&dialog);
  auto* choices = new QComboBox(&dialog);
  choices->setObjectName(kChoiceList);
  for (const auto& choice : request.choices)
    choices->addItem(QString::fromStdString(choice));
  choices->setCurrentIndex(static_cast<int>(request.current));
  layout->addRow(QString::fromStdString(request.label), choices);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addRow(buttons);
  dialog.setMinimumWidth(TitleWidth(dialog));
  if (dialog.exec() != QDialog::Accepted || choices->currentIndex() < 0) return std::nullopt;
  return static_cast<std::size_t>(choices->currentIndex());
}

} // namespace corbelle::platform
