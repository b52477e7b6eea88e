#include "platform/system/settings/QtSettingsStore.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace corbelle::platform {

namespace {

std::unique_ptr<QSettings> OpenIni(const std::string& path) {
  return std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat);
}

// QSettings takes many binary files for INI files of odd keys; a text file holds no control
// characters but its line ends and tabs.
bool IsBinary(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  return std::any_of(bytes.begin(), bytes.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\n' && c != '\r' && c != '\t') || byte == 0x7F;
  });
}

} // namespace

QtSettingsStore::QtSettingsStore(const std::string& path) : settings_(OpenIni(path)) {
  if (settings_->status() == QSettings::FormatError || IsBinary(path))
    KeepDamaged(path);
  else if (settings_->status() == QSettings::AccessError)
    readProblem_ = path + " could not be read";
}

// The next write would replace the damaged file, which may still hold what the user wants back.
// What could be read moves into a store of its own, since QSettings keeps the first error it met
// and would take every later write for a failure.
void QtSettingsStore::KeepDamaged(const std::string& path) {
  std::vector<std::pair<QString, QVariant>> read;
  for (const QString& key : settings_->allKeys())
    read.emplace_back(key, settings_->value(key));
  const std::string kept = path + ".bad";
  if (std::rename(path.c_str(), kept.c_str()) != 0) {
    readProblem_ = path + " is damaged and could not be kept as " + kept + " (" +
                   std::strerror(errno) + "); the values that could be read are used";
    return;
  }
  keptAs_ = kept;
  readProblem_ =
      path + " is damaged; it was kept as " + kept + " and the values that could be read are used";
  settings_ = OpenIni(path);
  for (const auto& [key, value] : read)
    settings_->setValue(key, value);
}

std::string QtSettingsStore::UserPath() {
  return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
          "/corbelle/corbelle.conf")
      .toStdString();
}

std::optional<std::string> QtSettingsStore::Value(const std::string& key) const {
  const QVariant value = settings_->value(QString::fromStdString(key));
  // A hand-edited file may hold a list (commas) or a typed value (@Variant, @ByteArray) where
  // text belongs; neither is taken for text.
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString().toStdString();
}

void QtSettingsStore::SetValue(const std::string& key, const std::string& value) {
  settings_->setValue(QString::fromStdString(key), QString::fromStdString(value));
}

void QtSettingsStore::Clear() { settings_->clear(); }

bool QtSettingsStore::Sync() {
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

} // namespace corbelle::platform
