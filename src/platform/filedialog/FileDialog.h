#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace corbelle::platform {

// The modal save-as dialog. The name box always starts empty; the answer is the chosen file's
// full name and its name without folder, or nothing when the user cancelled.
class FileDialog {
public:
  struct SaveRequest {
    std::string title;                                        // "Save"
    std::vector<std::pair<std::string, std::string>> filters; // description, pattern
    std::size_t filterIndex = 0;                              // the type selected at opening
    std::string initialDir;
    QWidget* owner = nullptr; // the window the dialog is modal to
  };

  struct Answer {
    std::string fileName;  // full path
    std::string fileTitle; // the name without its folder
  };

  virtual ~FileDialog() = default;
  virtual std::optional<Answer> ShowSave(const SaveRequest& request) = 0;
};

} // namespace corbelle::platform
