#pragma once

#include "platform/desktop/chooser/Chooser.h"

namespace corbelle::platform {

// QColorDialog and QFontDialog; needs a running QApplication.
class QtChooser final : public Chooser {
public:
  std::optional<Color> ChooseColor(Color initial, QWidget* owner) override;
  std::optional<Font> ChooseFont(const Font& initial, QWidget* owner) override;
};

} // namespace corbelle::platform
