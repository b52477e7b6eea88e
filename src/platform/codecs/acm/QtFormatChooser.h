#pragma once

#include "platform/codecs/acm/Acm.h"
#include "platform/codecs/acm/FormatChooser.h"

#include <memory>

namespace corbelle::platform {

// The format chooser as a modal Qt dialog: a list of format tags and, below it, the attributes of
// the chosen tag's formats, with OK and Cancel. It offers what the conversion manager converts the
// enumeration format into, and nothing when that is nothing (the call then fails).
class QtFormatChooser final : public FormatChooser {
public:
  static constexpr char kFormatTagList[] = "cboFormatTag";
  static constexpr char kFormatList[] = "lstFormat";

  explicit QtFormatChooser(std::shared_ptr<Acm> acm) : acm_(std::move(acm)) {}

  int Choose(FormatChooseRecord& record) override;

private:
  std::shared_ptr<Acm> acm_;
};

} // namespace corbelle::platform
