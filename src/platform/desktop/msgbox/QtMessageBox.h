#pragma once

#include "platform/desktop/msgbox/MessageBox.h"

namespace corbelle::platform {

// Shows the box with QMessageBox; needs a running QApplication. Its modal loop keeps posted
// messages flowing, so captured buffers go on arriving while it is open.
class QtMessageBox final : public MessageBox {
public:
  int Show(const std::string& text, const std::string& title, unsigned flags) override;
};

} // namespace corbelle::platform
