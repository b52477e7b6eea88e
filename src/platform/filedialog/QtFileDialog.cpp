/*
 * Shows Qt's save dialog modally, set up from the request, and turns the chosen path into an
 * Answer. Cancelling gives no answer.
 */
#include "platform/filedialog/QtFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace corbelle::platform {

namespace {

// Turns "Wave" with "*.wav;*.bwf" into "Wave (*.wav *.bwf)", since Qt separates patterns with
// spaces. Order is kept, so filterIndex fits the result.
QStringList NameFilters(const FileDialog::SaveRequest& request) {
  QStringList filters;
  for (const auto& [description, pattern] : request.filters) {
    const QString desc = QString::fromStdString(description);
    const QString pat = QString::fromStdString(pattern).replace(';', ' ');
    // Qt reads the patterns from the parentheses of a filter; keep a description that already
    // shows them as it is.
    filters << (desc.contains('(') ? desc : desc + " (" + pat + ")");
  }
  return filters;
}

} // namespace

std::optional<FileDialog::Answer> QtFileDialog::ShowSave(const SaveRequest& request) {
  QFileDialog dialog(request.owner, QString::fromStdString(request.title),
                     QString::fromStdString(request.initialDir));
  dialog.setObjectName("corbelleSaveDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // An existing file is accepted without a question, so asking before overwriting is left to the
  // caller.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  const QStringList filters = NameFilters(request);
  dialog.setNameFilters(filters);
  // An index past the end, or an empty list, leaves Qt's own selection.
  if (request.filterIndex < static_cast<std::size_t>(filters.size()))
    dialog.selectNameFilter(filters.at(static_cast<qsizetype>(request.filterIndex)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().constFirst();
  return Answer{chosen.toStdString(), QFileInfo(chosen).fileName().toStdString()};
}

} // namespace corbelle::platform
