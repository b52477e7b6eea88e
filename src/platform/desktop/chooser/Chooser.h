#pragma once

#include "common/Color.h"

#include <optional>
#include <string>

class QWidget;

namespace corbelle::platform {

// The modal colour and font choosers. Each opens on the given choice and answers with the
// user's, or nothing when the user cancelled.
class Chooser {
public:
  struct Font {
    std::string name;
    int size = 0; // points; 0 leaves the size to the chooser
    bool bold = false;
    bool italic = false;
    bool underline = false;
  };

  virtual ~Chooser() = default;
  virtual std::optional<Color> ChooseColor(Color initial, QWidget* owner) = 0;
  virtual std::optional<Font> ChooseFont(const Font& initial, QWidget* owner) = 0;
};

} // namespace corbelle::platform
