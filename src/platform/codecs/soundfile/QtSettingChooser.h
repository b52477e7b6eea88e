#pragma once

#include "platform/codecs/soundfile/SettingChooser.h"

class QWidget;

namespace corbelle::platform {

// The setting chooser as a small modal Qt dialog: the label, a list of the choices and OK and
// Cancel.
class QtSettingChooser final : public SettingChooser {
public:
  static constexpr char kChoiceList[] = "cboSetting";

  std::optional<std::size_t> Choose(const Request& request) override;

  // The least width that shows the dialog's whole title in a window manager's frame.
  static int TitleWidth(const QWidget& dialog);
};

} // namespace corbelle::platform
