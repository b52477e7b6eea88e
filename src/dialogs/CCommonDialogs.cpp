#include "dialogs/CCommonDialogs.h"

#include <vector>

namespace corbelle {

namespace {

constexpr char kSaveTitle[] = "Save";
// A blank filter shows one type, "*.*", that lists every file: on this system names need no dot.
constexpr char kDefaultFilter[] = "*.*|*";

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

std::vector<std::string> SplitAtBars(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
    pieces.push_back(text.substr(start, bar - start));
  pieces.push_back(text.substr(start));
  return pieces;
}

// Descriptions and patterns alternate; a description without its pattern is left out.
std::vector<std::pair<std::string, std::string>> FilterPairs(const std::string& text) {
  const auto pieces = SplitAtBars(text);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t i = 0; i + 1 < pieces.size(); i += 2)
    pairs.emplace_back(pieces[i], pieces[i + 1]);
  return pairs;
}

} // namespace

CCommonDialogs::CCommonDialogs(std::shared_ptr<platform::FileDialog> fileDialog,
                               std::shared_ptr<platform::Chooser> chooser,
                               std::shared_ptr<platform::MessageBox> messageBox,
                               std::shared_ptr<platform::FileSystem> files,
                               std::string defaultFolder)
    : fileDialog_(std::move(fileDialog)), chooser_(std::move(chooser)),
      messageBox_(std::move(messageBox)), files_(std::move(files)),
      defaultFolder_(std::move(defaultFolder)) {}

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
    if (RefuseFolder(answer->fileName)) continue;
    // As any save dialog does, a "No" to replacing goes back to the dialog.
    if (!ConfirmReplace(answer->fileName)) continue;
    TakeAnswer(*answer);
    return true;
  }
}

void CCommonDialogs::PrepareStartingFolder() {
  std::string path = Path();
  if (IsBlank(path)) {
    path_ = defaultFolder_;
    return;
  }
  if (path.back() != '/') path += '/';
  path_ = files_->IsFolder(path) ? path : defaultFolder_;
}

platform::FileDialog::Request CCommonDialogs::BuildSaveRequest() const {
  platform::FileDialog::Request request;
  request.title = kSaveTitle;
  request.initialDir = Path();
  request.owner = owner_;
  request.filters = FilterPairs(IsBlank(filter_) ? kDefaultFilter : filter_);
  request.filterIndex = filterIndex_;
  return request;
}

// The open and folder dialogs take the title and filter as they are set.
platform::FileDialog::Request CCommonDialogs::BuildRequest() const {
  platform::FileDialog::Request request;
  request.title = Title();
  request.initialDir = Path();
  request.owner = owner_;
  request.filters = FilterPairs(filter_);
  return request;
}

void CCommonDialogs::TakeAnswer(const platform::FileDialog::Answer& answer) {
  fileTitle_ = answer.fileTitle;
  fileName_ = answer.fileName;
  filterIndex_ = answer.filterIndex;
  const auto slash = fileName_.find_last_of('/');
  if (slash != std::string::npos) path_ = fileName_.substr(0, slash);
}

bool CCommonDialogs::RefuseLongName(const std::string& fileName) const {
  if (fileName.size() <= kMaxFileName) return false;
  messageBox_->Show("The file name is longer than 255 characters. Choose a shorter one.",
                    kSaveTitle, platform::MessageBox::kWarning);
  return true;
}

// A new file needs a folder that takes one; an existing file is written where it is.
bool CCommonDialogs::RefuseFolder(const std::string& fileName) const {
  if (files_->Exists(fileName)) return false;
  const auto slash = fileName.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : fileName.substr(0, slash);
  const std::string reason = files_->WhyNotCreateIn(folder);
  if (reason.empty()) return false;
  messageBox_->Show("A file cannot be created in " + folder + ":\n" + reason +
                        "\nChoose another folder.",
                    kSaveTitle, platform::MessageBox::kWarning);
  return true;
}

bool CCommonDialogs::ConfirmReplace(const std::string& fileName) const {
  if (!files_->Exists(fileName)) return true;
  const int answer =
      messageBox_->Show(fileName + " already exists.\nDo you want to replace it?", kSaveTitle,
                        platform::MessageBox::kYesNo | platform::MessageBox::kIconExclamation);
  return answer == platform::MessageBox::kAnswerYes;
}

bool CCommonDialogs::ShowOpen() {
  const auto answer = fileDialog_->ShowOpen(BuildRequest());
  if (!answer) return false;
  TakeAnswer(*answer);
  return true;
}

bool CCommonDialogs::ShowFolder() {
  const auto folder = fileDialog_->ShowFolder(BuildRequest());
  if (!folder) return false;
  path_ = *folder;
  return true;
}

bool CCommonDialogs::ShowColor() {
  const auto chosen = chooser_->ChooseColor(color_, owner_);
  if (!chosen) return false;
  color_ = *chosen;
  return true;
}

bool CCommonDialogs::ShowFont() {
  const auto chosen = chooser_->ChooseFont(
      {fontName_, fontSize_, fontBold_ != 0, fontItalic_ != 0, fontUnderline_ != 0}, owner_);
  if (!chosen) return false;
  fontName_ = chosen->name;
  fontSize_ = static_cast<std::int16_t>(chosen->size);
  // The styles read back as the 16-bit booleans they are stored as: -1 for true.
  fontBold_ = chosen->bold ? -1 : 0;
  fontItalic_ = chosen->italic ? -1 : 0;
  fontUnderline_ = chosen->underline ? -1 : 0;
  return true;
}

} // namespace corbelle
