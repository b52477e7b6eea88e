#pragma once

#include "platform/desktop/filedialog/FileDialog.h"

namespace corbelle::platform {

// QFileDialog in its widget-based form, so the dialog is the same with or without a desktop
// portal. Replacing an existing file is confirmed by the caller, not here, so every front end
// asks the same question.
class QtFileDialog final : public FileDialog {
public:
  std::optional<Answer> ShowSave(const Request& request) override;
  std::optional<Answer> ShowOpen(const Request& request) override;
  std::optional<std::string> ShowFolder(const Request& request) override;
};

} // namespace corbelle::platform
