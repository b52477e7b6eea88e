#pragma once

#include "platform/system/eventlog/EventLog.h"
#include "platform/system/file/FileSystem.h"
#include "platform/system/settings/Settings.h"
#include "settings/Remembered.h"

#include <memory>
#include <string>

namespace corbelle {

// What the program remembers between runs, read from and written to the settings store.
//
// Load checks every value before it is used: a value the file does not hold keeps its default
// without a word; a value that cannot be read (not a number, a list where text belongs, a
// control character in a name), that lies outside what the window could have set, or a folder
// that is no longer there, keeps its default and leaves one line in the event log naming the key.
// A file that cannot be read at all is one line, and every default. A damaged file (a line that
// is no setting, binary bytes) is one line too: it is kept beside as the store moved it
// (corbelle.conf.bad), each value that could be read from it is checked and used, and those
// values alone make the new file. Nothing in the file can make Load fail: it is the first thing
// a hostile file reaches.
class RememberedSettings {
public:
  RememberedSettings(std::shared_ptr<platform::Settings> store,
                     std::shared_ptr<platform::EventLog> eventLog,
                     std::shared_ptr<const platform::FileSystem> files);

  Remembered Load();
  // What the window's status bar says of the last Load: that the file was damaged and where it
  // was kept; "" when it was read whole.
  const std::string& Notice() const { return notice_; }
  // Writes every value and the file with them, at once; a file that cannot be written is one
  // line in the event log, and the values are written with the next change.
  void Save(const Remembered& settings);
  // Forgets every value: the next Load gives the defaults.
  void Reset();

private:
  class Reader;
  Remembered LoadValues() const;
  void LoadOutput(const Reader& read, Remembered& r) const;
  static void LoadChannels(const Reader& read, RememberedChannels& c);
  static void LoadInputs(const Reader& read, RememberedInputs& in);
  static void LoadEffects(const Reader& read, RememberedEffects& e);
  static void LoadOptions(const Reader& read, RememberedOptions& o);
  void SaveInputs(const RememberedInputs& in);
  void SaveEffects(const RememberedEffects& e);
  void SaveOptions(const RememberedOptions& o);

  std::shared_ptr<platform::Settings> store_;
  std::shared_ptr<platform::EventLog> eventLog_;
  std::shared_ptr<const platform::FileSystem> files_;
  std::string notice_;
};

} // namespace corbelle
