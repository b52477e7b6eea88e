/*
 * Builds the dialog afresh for each request, blocks in exec while Qt's event loop runs, and turns
 * the selected row back into an index into request.choices.
 */
#include "platform/soundfile/QtSettingChooser.h"

#include "platform/controls/OwnerWindow.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>

namespace corbelle::platform {

std::optional<std::size_t> QtSettingChooser::Choose(const Request& request) {
  QDialog dialog(OwnerWindow(request.owner));
  dialog.setWindowTitle(QString::fromStdString(request.title));
  // The dialog is the parent of the widgets made here and deletes them when it leaves scope.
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
  // With no choices the index stays -1, so even OK gives nothing; without this test the cast below
  // would make -1 a huge index.
  if (dialog.exec() != QDialog::Accepted || choices->currentIndex() < 0) return std::nullopt;
  return static_cast<std::size_t>(choices->currentIndex());
}

} // namespace corbelle::platform
