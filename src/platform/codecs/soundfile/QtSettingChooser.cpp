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

namespace {

QComboBox* AddList(QDialog& dialog, QFormLayout& layout, const char* name, const std::string& label,
                   const std::vector<std::string>& choices, std::size_t current) {
  auto* list = new QComboBox(&dialog);
  list->setObjectName(name);
  for (const auto& choice : choices)
    list->addItem(QString::fromStdString(choice));
  list->setCurrentIndex(static_cast<int>(current));
  layout.addRow(QString::fromStdString(label), list);
  return list;
}

} // namespace

std::optional<SettingChooser::Answer> QtSettingChooser::Choose(const Request& request) {
  QDialog dialog(OwnerWindow(request.owner));
  dialog.setWindowTitle(QString::fromStdString(request.title));
  auto* layout = new QFormLayout(&dialog);
  auto* choices =
      AddList(dialog, *layout, kChoiceList, request.label, request.choices, request.current);
  QComboBox* beside = nullptr;
  if (request.beside)
    beside = AddList(dialog, *layout, kBesideList, request.beside->label, request.beside->choices,
                     request.beside->current);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addRow(buttons);
  dialog.setMinimumWidth(TitleWidth(dialog));
  if (dialog.exec() != QDialog::Accepted || choices->currentIndex() < 0 ||
      (beside != nullptr && beside->currentIndex() < 0))
    return std::nullopt;
  Answer answer{static_cast<std::size_t>(choices->currentIndex()), std::nullopt};
  if (beside != nullptr) answer.beside = static_cast<std::size_t>(beside->currentIndex());
  return answer;
}

} // namespace corbelle::platform
