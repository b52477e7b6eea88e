#pragma once

#include "platform/system/settings/Settings.h"

#include <QSettings>

#include <memory>

namespace corbelle::platform {

// The settings as an INI file through QSettings. QSettings writes the file through QSaveFile: a
// temporary file in the same folder, renamed over the old one once it is complete. A file
// QSettings cannot parse, or that holds binary bytes, is renamed to its name with
// ".bad" before anything writes over it; what QSettings could read from it is kept.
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
  std::string KeptAs() const override { return keptAs_; }

private:
  void KeepDamaged(const std::string& path);

  std::unique_ptr<QSettings> settings_;
  std::string readProblem_;
  std::string keptAs_;
};

} // namespace corbelle::platform
