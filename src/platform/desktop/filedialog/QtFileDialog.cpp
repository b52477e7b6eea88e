/*
 * Runs each of the three dialogs through one shared function, Run, which builds a QFileDialog from
 * the request, lets the caller's lambda set the modes, and turns the result into an answer. The
 * filter index of the request and that of the answer both refer to the request's own list of
 * filters. The folder dialog goes the same way with its filters removed and passes on only the
 * full name.
 */
#include "platform/desktop/filedialog/QtFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace corbelle::platform {

namespace {

// Gives one entry for each filter, in the same order, so an index into the request's filters fits
// this list too.
QStringList NameFilters(const FileDialog::Request& request) {
  QStringList filters;
  for (const auto& [description, pattern] : request.filters) {
    const QString desc = QString::fromStdString(description);
    // The description "Sound" with the pattern "*.wav;*.mp3" becomes "Sound (*.wav *.mp3)".
    const QString pat = QString::fromStdString(pattern).replace(';', ' ');
    // Qt reads the patterns from the parentheses of a filter; keep a description that already
    // shows them as it is.
    filters << (desc.contains('(') ? desc : desc + " (" + pat + ")");
  }
  return filters;
}

// Runs the dialog as configure sets it up; the first chosen name and the type selected then, or
// nothing when cancelled.
std::optional<FileDialog::Answer> Run(const FileDialog::Request& request,
                                      const std::function<void(QFileDialog&)>& configure) {
  QFileDialog dialog(request.owner, QString::fromStdString(request.title),
                     QString::fromStdString(request.initialDir));
  // Set before the other properties, as Qt asks for this option.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  const QStringList filters = NameFilters(request);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // An index past the end is ignored, which leaves the dialog's own selection.
    if (request.filterIndex < static_cast<std::size_t>(filters.size()))
      dialog.selectNameFilter(filters.at(static_cast<qsizetype>(request.filterIndex)));
  }
  configure(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().constFirst();
  // indexOf gives -1 when the selected filter is not in the list, as when the request had none;
  // the answer then carries 0.
  return FileDialog::Answer{chosen.toStdString(), QFileInfo(chosen).fileName().toStdString(),
                            static_cast<std::size_t>(std::max<qsizetype>(
                                filters.indexOf(dialog.selectedNameFilter()), 0))};
}

} // namespace

std::optional<FileDialog::Answer> QtFileDialog::ShowSave(const Request& request) {
  return Run(request, [](QFileDialog& dialog) {
    dialog.setObjectName("corbelleSaveDialog");
    // Without this Qt would ask about replacing a file itself, and the user would be asked twice
    // once the caller does.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
  });
}

std::optional<FileDialog::Answer> QtFileDialog::ShowOpen(const Request& request) {
  return Run(request, [](QFileDialog& dialog) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  });
}

std::optional<std::string> QtFileDialog::ShowFolder(const Request& request) {
  Request folders = request;
  // Cleared in a copy, since the request is const; with an empty list Run sets no name filters.
  folders.filters.clear();
  const auto chosen = Run(folders, [](QFileDialog& dialog) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
  });
  if (!chosen) return std::nullopt;
  return chosen->fileName;
}

} // namespace corbelle::platform
