#pragma once

#include "platform/settings/Settings.h"

#include <QSettings>

namespace corbelle::platform {

// The settings as an INI file through QSettings. QSettings writes the file through QSaveFile: a
// temporary file in the same folder, renamed over the old one once it is complete.
class QtSettingsStore final : public Settings {
public:
  explicit QtSettingsStore(const std::string& path);

  // corbelle/corbelle.conf in the user's configuration folder ($XDG_CONFIG_HOME, else
  // ~/.config).
  static std::string UserPath();

  std::optional<std::string> Value(const std::string& key) const override;
  void SetValue(const std::string& key, const std::string& value) override;
  void Clear() override;
  bool Sync() override;
  std::string ReadProblem() const override { return readProblem_; }

private:
  QSettings settings_;
  std::string readProblem_;
};

} // namespace corbelle::platform
