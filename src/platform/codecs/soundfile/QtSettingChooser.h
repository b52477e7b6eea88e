#pragma once

#include "platform/codecs/soundfile/SettingChooser.h"

class QWidget;

namespace corbelle::platform {

// The setting chooser as a small modal Qt dialog: the label and a list of the choices, the
// second list under them where there is one, and OK and Cancel.
class QtSettingChooser final : public SettingChooser {
public:
  static constexpr char kChoiceList[] = "cboSetting";
  static constexpr char kBesideList[] = "cboBeside";

  std::optional<Answer> Choose(const Request& request) override;

  // The least width that shows the dialog's whole title in a window manager's frame.
  static int TitleWidth(const QWidget& dialog);
};

} // namespace corbelle::platform
