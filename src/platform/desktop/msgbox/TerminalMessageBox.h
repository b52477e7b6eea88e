#pragma once

#include "platform/desktop/msgbox/MessageBox.h"
#include "platform/system/terminal/Terminal.h"

#include <memory>

namespace corbelle::platform {

// For a program without windows: the box becomes a line on the terminal ("title: text"), and
// since nobody can press a button there, the answer is the one that changes nothing (OK where
// it is the only button, else Cancel or No).
class TerminalMessageBox final : public MessageBox {
public:
  explicit TerminalMessageBox(std::shared_ptr<Terminal> terminal)
      : terminal_(std::move(terminal)) {}

  int Show(const std::string& text, const std::string& title, unsigned flags) override;

private:
  std::shared_ptr<Terminal> terminal_;
};

} // namespace corbelle::platform
