#include "platform/settings/QtSettingsStore.h"

#include <QFile>
#include <QStandardPaths>

namespace corbelle::platform {

QtSettingsStore::QtSettingsStore(const std::string& path)
    : settings_(QString::fromStdString(path), QSettings::IniFormat) {
  if (settings_.status() == QSettings::FormatError) {
    readProblem_ = path + " is not a settings file; its values are not used";
    // Else the next write would carry the damaged file's leftovers into the new one.
    settings_.clear();
  } else if (settings_.status() == QSettings::AccessError)
    readProblem_ = path + " could not be read";
}

std::string QtSettingsStore::UserPath() {
  return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
          "/corbelle/corbelle.conf")
      .toStdString();
}

std::optional<std::string> QtSettingsStore::Value(const std::string& key) const {
  const QVariant value = settings_.value(QString::fromStdString(key));
  // A hand-edited file may hold a list (commas) or a typed value (@Variant, @ByteArray) where
  // text belongs; neither is taken for text.
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString().toStdString();
}

void QtSettingsStore::SetValue(const std::string& key, const std::string& value) {
  settings_.setValue(QString::fromStdString(key), QString::fromStdString(value));
}

void QtSettingsStore::Clear() { settings_.clear(); }

bool QtSettingsStore::Sync() {
  settings_.sync();
  return settings_.status() == QSettings::NoError;
}

} // namespace corbelle::platform
