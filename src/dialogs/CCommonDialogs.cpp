#include "dialogs/CCommonDialogs.h"

#include "platform/filedialog/QtFileDialog.h"
#include "platform/msgbox/QtMessageBox.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDialog>

#include <filesystem>
#include <vector>

namespace corbelle {

namespace {

constexpr char kSaveTitle[] = "Save";
constexpr char kDefaultFilter[] = "*.*|*.*";

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

std::vector<std::string> SplitAtBars(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
    pieces.push_back(text.substr(start, bar - start));
  pieces.push_back(text.substr(start));
  return pieces;
}

bool IsExistingFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

} // namespace

CCommonDialogs::CCommonDialogs()
    : CCommonDialogs(std::make_shared<platform::QtFileDialog>(),
                     std::make_shared<platform::QtMessageBox>(),
                     QCoreApplication::applicationDirPath().toStdString()) {}

CCommonDialogs::CCommonDialogs(std::shared_ptr<platform::FileDialog> fileDialog,
                               std::shared_ptr<platform::MessageBox> messageBox,
                               std::string programFolder)
    : fileDialog_(std::move(fileDialog)), messageBox_(std::move(messageBox)),
      programFolder_(std::move(programFolder)) {}

std::string CCommonDialogs::CutAtNul(const std::string& text) {
  return text.substr(0, text.find('\0'));
}

bool CCommonDialogs::ShowSave() {
  PrepareStartingFolder();
  auto request = BuildSaveRequest();
  for (;;) {
    const auto answer = fileDialog_->ShowSave(request);
    if (!answer) return false;
    // A name the dialog's buffer cannot hold whole is refused rather than cut to another name.
    if (RefuseLongName(answer->fileName)) continue;
    // As any save dialog does, a "No" to replacing goes back to the dialog.
    if (!ConfirmReplace(answer->fileName)) continue;
    TakeAnswer(*answer);
    return true;
  }
}

void CCommonDialogs::PrepareStartingFolder() {
  std::string path = Path();
  if (IsBlank(path)) {
    path_ = programFolder_;
    return;
  }
  if (path.back() != '/') path += '/';
  path_ = IsExistingFolder(path) ? path : programFolder_;
}

platform::FileDialog::SaveRequest CCommonDialogs::BuildSaveRequest() const {
  platform::FileDialog::SaveRequest request;
  request.title = kSaveTitle;
  request.initialDir = Path();
  request.owner = owner_;
  const auto pieces = SplitAtBars(IsBlank(filter_) ? kDefaultFilter : filter_);
  for (std::size_t i = 0; i + 1 < pieces.size(); i += 2)
    request.filters.emplace_back(pieces[i], pieces[i + 1]);
  request.filterIndex = 0;
  return request;
}

void CCommonDialogs::TakeAnswer(const platform::FileDialog::Answer& answer) {
  fileTitle_ = answer.fileTitle;
  fileName_ = answer.fileName;
  const auto slash = fileName_.find_last_of('/');
  if (slash != std::string::npos) path_ = fileName_.substr(0, slash);
}

bool CCommonDialogs::RefuseLongName(const std::string& fileName) const {
  if (fileName.size() <= kMaxFileName) return false;
  messageBox_->Show("The file name is longer than 255 characters. Choose a shorter one.",
                    kSaveTitle, platform::MessageBox::kWarning);
  return true;
}

bool CCommonDialogs::ConfirmReplace(const std::string& fileName) const {
  std::error_code ec;
  if (!std::filesystem::exists(fileName, ec)) return true;
  const int answer =
      messageBox_->Show(fileName + " already exists.\nDo you want to replace it?", kSaveTitle,
                        platform::MessageBox::kYesNo | platform::MessageBox::kIconExclamation);
  return answer == platform::MessageBox::kAnswerYes;
}

bool CCommonDialogs::ShowOpen() {
  const QString name = QFileDialog::getOpenFileName(
      owner_, QString::fromStdString(Title()), QString::fromStdString(Path()),
      QString::fromStdString(filter_).replace('|', ";;"));
  if (name.isEmpty()) return false;
  TakeAnswer({name.toStdString(), name.section('/', -1).toStdString()});
  return true;
}

bool CCommonDialogs::ShowFolder() {
  const QString dir = QFileDialog::getExistingDirectory(owner_, QString::fromStdString(Title()),
                                                        QString::fromStdString(Path()));
  if (dir.isEmpty()) return false;
  path_ = dir.toStdString();
  return true;
}

bool CCommonDialogs::ShowColor() {
  const QColor chosen =
      QColorDialog::getColor(QColor(RedOf(color_), GreenOf(color_), BlueOf(color_)), owner_);
  if (!chosen.isValid()) return false;
  color_ = Rgb(chosen.red(), chosen.green(), chosen.blue());
  return true;
}

bool CCommonDialogs::ShowFont() {
  bool ok = false;
  QFont initial(QString::fromStdString(fontName_), fontSize_ > 0 ? fontSize_ : -1);
  initial.setBold(fontBold_ != 0);
  initial.setItalic(fontItalic_ != 0);
  initial.setUnderline(fontUnderline_ != 0);
  const QFont chosen = QFontDialog::getFont(&ok, initial, owner_);
  if (!ok) return false;
  fontName_ = chosen.family().toStdString();
  fontSize_ = static_cast<std::int16_t>(chosen.pointSize());
  fontBold_ = chosen.bold() ? -1 : 0;
  fontItalic_ = chosen.italic() ? -1 : 0;
  fontUnderline_ = chosen.underline() ? -1 : 0;
  return true;
}

} // namespace corbelle
