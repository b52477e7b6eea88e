#pragma once

#include <functional>
#include <string>
#include <vector>

namespace corbelle::platform {

// The desktop's status icon (a StatusNotifierItem, or the X tray where that is all there is)
// with its tooltip and menu. Where the desktop shows none, Show does nothing and the program
// works as without it.
class StatusIcon {
public:
  struct Entry {
    std::string text;
    std::function<void()> run; // none: shown, but not enabled
  };

  virtual ~StatusIcon() = default;
  virtual void Show(const std::string& toolTip, const std::vector<Entry>& menu) = 0;
  virtual void SetToolTip(const std::string& toolTip) = 0;
  virtual void Hide() = 0;
};

} // namespace corbelle::platform
