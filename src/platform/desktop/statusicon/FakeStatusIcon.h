#pragma once

#include "platform/desktop/statusicon/StatusIcon.h"

namespace corbelle::platform {

// Keeps what is shown, so a test reads the tooltip and runs a menu entry as a click would.
class FakeStatusIcon final : public StatusIcon {
public:
  void Show(const std::string& toolTip, const std::vector<Entry>& menu) override {
    shown_ = true;
    toolTip_ = toolTip;
    menu_ = menu;
  }
  void SetToolTip(const std::string& toolTip) override { toolTip_ = toolTip; }
  void Hide() override { shown_ = false; }

  bool Shown() const { return shown_; }
  const std::string& ToolTip() const { return toolTip_; }
  const std::vector<Entry>& Menu() const { return menu_; }

private:
  bool shown_ = false;
  std::string toolTip_;
  std::vector<Entry> menu_;
};

} // namespace corbelle::platform
