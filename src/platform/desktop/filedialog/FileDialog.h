#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace corbelle::platform {

// The modal file dialogs: save-as, open and choose-a-folder. The name box always starts empty;
// the answer is the chosen file's full name and its name without folder (the folder for the
// folder dialog), or nothing when the user cancelled.
class FileDialog {
public:
  struct Request {
    std::string title;                                        // "Save" for the save dialog
    std::vector<std::pair<std::string, std::string>> filters; // description, pattern
    std::size_t filterIndex = 0;                              // the type selected at opening
    std::string initialDir;
    QWidget* owner = nullptr; // the window the dialog is modal to
  };

  struct Answer {
    std::string fileName;        // full path
    std::string fileTitle;       // the name without its folder
    std::size_t filterIndex = 0; // the type selected when the dialog closed
  };

  virtual ~FileDialog() = default;
  // Any name may be chosen; replacing an existing file is for the caller to confirm.
  virtual std::optional<Answer> ShowSave(const Request& request) = 0;
  // Only an existing file may be chosen.
  virtual std::optional<Answer> ShowOpen(const Request& request) = 0;
  // Only an existing folder may be chosen; the filters are not used.
  virtual std::optional<std::string> ShowFolder(const Request& request) = 0;
};

} // namespace corbelle::platform
