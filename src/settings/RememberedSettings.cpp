#include "settings/RememberedSettings.h"

#include "common/SampleRate.h"
#include "common/WaveFormat.h"
#include "dsp/Equalizer.h"
#include "effectparameters/EffectParameterTable.h"
#include "encoder/FileType.h"
#include "settings/SettingsText.h"

#include <algorithm>
#include <functional>

namespace corbelle {

namespace {

constexpr char kDevice[] = "Input/Device";
constexpr char kDeviceKind[] = "Input/DeviceKind";
constexpr char kLine[] = "Input/Line";
constexpr char kInputCount[] = "Inputs/Count";
constexpr char kInputsMixed[] = "Inputs/Mix";
constexpr char kRate[] = "Output/Rate";
constexpr char kStereo[] = "Output/Stereo";
constexpr char kChannels[] = "Output/Channels";
constexpr char kPick[] = "Output/Pick";
constexpr char kFormat[] = "Output/Format";
constexpr char kFormatId[] = "Output/FormatId";
constexpr char kFormatTag[] = "Output/FormatTag";
constexpr char kFolder[] = "Output/Folder";
constexpr char kFileType[] = "Output/FileType";
constexpr char kEffectsUsed[] = "Effects/Used";
constexpr char kWindowX[] = "Window/X";
constexpr char kWindowY[] = "Window/Y";
constexpr char kSoundActivated[] = "RecordingOptions/SoundActivated";
constexpr char kThreshold[] = "RecordingOptions/ThresholdDB";
constexpr char kHold[] = "RecordingOptions/HoldSeconds";
constexpr char kPreRoll[] = "RecordingOptions/PreRollSeconds";
constexpr char kSplitOnPause[] = "RecordingOptions/SplitOnPause";
constexpr char kKeepBeforeOn[] = "RecordingOptions/KeepBeforeStartOn";
constexpr char kKeepBefore[] = "RecordingOptions/KeepBeforeStartSeconds";

// A further input's keys, by its place in the take ("Inputs/2/Device" for the input after the
// main window's).
std::string InputKey(std::size_t further, const char* field) {
  return "Inputs/" + std::to_string(further + 2) + "/" + field;
}

// Names and texts are what a device list or a format chooser shows: one line, of a sane length.
constexpr std::size_t kMaxName = 256;
constexpr std::size_t kMaxPath = 4096;
// A wave format record far larger than any codec's.
constexpr std::size_t kMaxFormatBytes = 1024;
// Window positions beyond any desktop's size are a damaged value.
constexpr std::int64_t kMaxPosition = 100000;
// Above every codec's setting (MP3's 320 kbit/s), so a huge number is not cut into a small one.
constexpr std::int64_t kMaxCodecSetting = 1000;
// Shown values are cut, so a huge value does not make a huge log line.
constexpr std::size_t kShownValue = 40;

// The recording options' whole numbers, each with the key of its switch.
struct SwitchedField {
  const char* onKey;
  const char* key;
  RememberedOptions::Switched<std::int32_t> RememberedOptions::*member;
  std::int32_t low, high;
};
using Options = RememberedOptions;
// Both limits are inclusive. The times of day end at 86399, the last second before midnight, while
// sizes and split lengths start at 1 because a limit of 0 would leave no room for a take or a
// part.
constexpr SwitchedField kSwitchedFields[] = {
    {"RecordingOptions/StartAtOn", "RecordingOptions/StartAt", &Options::startAt, 0,
     Options::kLastSecondOfDay},
    {"RecordingOptions/StopAtOn", "RecordingOptions/StopAt", &Options::stopAt, 0,
     Options::kLastSecondOfDay},
    {"RecordingOptions/StopAfterOn", "RecordingOptions/StopAfter", &Options::stopAfter, 0,
     Options::kLastSecondOfDay},
    {"RecordingOptions/MaxSizeOn", "RecordingOptions/MaxSizeMB", &Options::maxSizeMb, 1,
     Options::kMaxSizeMb},
    {"RecordingOptions/SplitEveryMinutesOn", "RecordingOptions/SplitEveryMinutes",
     &Options::splitMinutes, 1, Options::kMaxSplitMinutes},
    {"RecordingOptions/SplitEveryMBOn", "RecordingOptions/SplitEveryMB", &Options::splitSizeMb, 1,
     Options::kMaxSplitSizeMb},
};

// The length is counted in bytes and an empty text passes. The cast to unsigned char matters where
// char is signed: the bytes of a UTF-8 letter would otherwise be negative and count as control
// characters.
bool IsName(const std::string& text, std::size_t maxLength) {
  return text.size() <= maxLength && std::none_of(text.begin(), text.end(), [](char c) {
           return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
         });
}

// One to eight lower-case letters or digits: "wav" passes, while "WAV", ".wav" and an empty text
// fail. The type becomes the end of a file name, so neither a dot nor a slash may come in with it.
bool IsFileType(const std::string& text) {
  return !text.empty() && text.size() <= 8 && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

// A format record as the chooser returns it: whole, of as many channels as a take records, at a
// rate the window takes.
bool IsFormat(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() > kMaxFormatBytes) return false;
  const auto format = WaveFormat::Parse(bytes);
  return format && format->RecordSize() == bytes.size() && format->channels >= 1 &&
         format->channels <= RememberedChannels::kMaxCount && format->samplesPerSec >= 1 &&
         format->samplesPerSec <= static_cast<std::uint32_t>(kMaxSampleRate) &&
         format->blockAlign >= 1;
}

} // namespace

// Reads one key at a time: a value that is there but fails its check is logged and not used.
class RememberedSettings::Reader {
public:
  // Holds references only, so a Reader must not outlive the store and the log; Load keeps it as a
  // local while its own shared pointers hold both.
  Reader(const platform::Settings& store, platform::EventLog& log) : store_(store), log_(log) {}

  // The value if it passes the check; nothing when it is missing or fails (logged).
  template <typename T>
  std::optional<T> Read(const char* key, const char* expected,
                        const std::function<std::optional<T>(const std::string&)>& check) const {
    // A missing key returns here without a log line; it is the normal state of a first run. Only a
    // text that is present and fails its check goes on to Discard.
    const auto text = store_.Value(key);
    if (!text) return std::nullopt;
    if (auto value = check(*text)) return value;
    Discard(key, *text, expected);
    return std::nullopt;
  }

  bool Has(const char* key) const { return store_.Value(key).has_value(); }

  void Discard(const char* key, const std::string& text, const char* expected) const {
    // Cut first, then cleaned: control characters become '?', so a line break inside the value
    // cannot split the log entry. A text of 41 bytes is shown as its first 40 and "...".
    std::string shown = text.substr(0, kShownValue);
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; },
        '?');
    if (text.size() > kShownValue) shown += "...";
    log_.LogError(std::string("Settings: ") + key + " holds \"" + shown + "\", not " + expected +
                  "; the default is used");
  }

  std::optional<std::string> Name(const char* key, std::size_t maxLength) const {
    return Read<std::string>(key, "a name on one line",
                             [maxLength](const std::string& t) -> std::optional<std::string> {
                               if (!IsName(t, maxLength)) return std::nullopt;
                               return t;
                             });
  }

  std::optional<std::int32_t> Int(const char* key, std::int64_t low, std::int64_t high) const {
    // Kept in a local string because Read takes a plain pointer, which has to stay valid until the
    // check has run and a failure has been logged.
    const std::string expected =
        "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    return Read<std::int32_t>(key, expected.c_str(),
                              [=](const std::string& t) -> std::optional<std::int32_t> {
                                const auto v = SettingsText::ToInt(t);
                                // The range is tested on the 64-bit value, before the cast.
                                // Narrowed first, 4294967297 would typically turn into 1 and pass
                                // as a rate. The limits passed in must themselves fit 32 bits.
                                if (!v || *v < low || *v > high) return std::nullopt;
                                return static_cast<std::int32_t>(*v);
                              });
  }

  std::optional<float> Float(const char* key, float low, float high) const {
    // The text is read as a float and not as a double. The lowest echo amplitude, 0.1f, is saved
    // as "0.1"; as a double that is slightly less than 0.1f and would fail its own limit.
    return Real<float>(key, low, high, SettingsText::FromFloat, SettingsText::ToFloat);
  }

  std::optional<double> Double(const char* key, double low, double high) const {
    return Real<double>(key, low, high, SettingsText::FromDouble, SettingsText::ToDouble);
  }

  // 1 to 10 gains, each in the band row's range.
  std::optional<std::vector<float>> BandGains(const char* key, const EffectParameter& p) const {
    const std::string expected = "1 to " + std::to_string(Equalizer::kMaxBands) + " gains from " +
                                 EffectParameter::Number(p.min) + " to " + p.Shown(p.max);
    return Read<std::vector<float>>(
        key, expected.c_str(), [&p](const std::string& t) -> std::optional<std::vector<float>> {
          auto gains = SettingsText::ToFloats(t);
          if (!gains || gains->empty() || gains->size() > Equalizer::kMaxBands ||
              !std::all_of(gains->begin(), gains->end(), [&p](float g) { return p.Holds(g); }))
            return std::nullopt;
          return gains;
        });
  }

  std::optional<bool> Bool(const char* key) const {
    return Read<bool>(key, "true or false", [](const std::string& t) -> std::optional<bool> {
      // Just these two spellings count, the ones Save writes; "1", "True" or an empty text is
      // logged and dropped.
      if (t != "true" && t != "false") return std::nullopt;
      return t == "true";
    });
  }

private:
  // Shared by Float and Double, which pass in their pair of conversion functions; the same
  // formatter writes the limits into the log text.
  template <typename T>
  std::optional<T> Real(const char* key, T low, T high, std::string (*from)(T),
                        std::optional<T> (*to)(std::string_view)) const {
    const std::string expected = "a number from " + from(low) + " to " + from(high);
    return Read<T>(key, expected.c_str(), [=](const std::string& t) -> std::optional<T> {
      const auto v = to(t);
      if (!v || *v < low || *v > high) return std::nullopt;
      return v;
    });
  }

  const platform::Settings& store_;
  platform::EventLog& log_;
};

namespace {

// A value is used only with its switch, and a switch only with a value that passed its check: a
// damaged start time must not start the next take at midnight.
template <typename T>
void LoadSwitched(std::optional<bool> on, std::optional<T> value,
                  RememberedOptions::Switched<T>& switched) {
  // A missing or refused value leaves the default number in place, so the dialog still has
  // something sensible to show beside the switch.
  switched.value = value.value_or(switched.value);
  // With the switch "true" and a start time of 90000, the time exceeds 86399 and is refused: the
  // value stays 0 and the switch goes off. A missing or damaged switch also counts as off, while a
  // good value is kept.
  switched.on = value && on.value_or(false);
}

// A file type's choice kept under key: a whole number the type's chooser offers, or nothing.
template <typename Reader, typename Offered>
std::optional<std::int32_t> ReadOffered(const Reader& read, const std::string& key,
                                        const char* expected, Offered offered) {
  return read.template Read<std::int32_t>(
      key.c_str(), expected, [&offered](const std::string& t) -> std::optional<std::int32_t> {
        const auto v = SettingsText::ToInt(t);
        if (!v || *v < 0 || *v > kMaxCodecSetting || !offered(static_cast<std::int32_t>(*v)))
          return std::nullopt;
        return static_cast<std::int32_t>(*v);
      });
}

} // namespace

// The store and the log are used without a null check, and the file system is asked as soon as a
// folder is stored, so none of the three may be null.
RememberedSettings::RememberedSettings(std::shared_ptr<platform::Settings> store,
                                       std::shared_ptr<platform::EventLog> eventLog,
                                       std::shared_ptr<const platform::FileSystem> files)
    : store_(std::move(store)), eventLog_(std::move(eventLog)), files_(std::move(files)) {}

Remembered RememberedSettings::Load() {
  const std::string problem = store_->ReadProblem();
  notice_.clear();
  if (problem.empty()) return LoadValues();
  eventLog_->LogError("Settings: " + problem);
  Remembered r = LoadValues();
  // The damaged file's other leftovers (a key made of binary bytes) stay out of the new one.
  store_->Clear();
  const std::string kept = store_->KeptAs();
  if (kept.empty()) return r;
  notice_ = "Damaged settings kept as " + kept.substr(kept.find_last_of('/') + 1);
  Save(r);
  return r;
}

Remembered RememberedSettings::LoadValues() const {
  Remembered r;
  const Reader read(*store_, *eventLog_);
  const auto device = read.Name(kDevice, kMaxName);
  const auto kind = read.Name(kDeviceKind, kMaxName);
  // A name without its kind could pick another device of the same name.
  if (device && kind) {
    r.deviceName = *device;
    r.deviceKind = *kind;
  }
  r.line = read.Name(kLine, kMaxName).value_or(r.line);
  LoadInputs(read, r.inputs);
  LoadOutput(read, r);
  LoadEffects(read, r.effects);
  LoadOptions(read, r.options);
  const auto x = read.Int(kWindowX, -kMaxPosition, kMaxPosition);
  const auto y = read.Int(kWindowY, -kMaxPosition, kMaxPosition);
  if (x && y) r.windowPosition = {*x, *y};
  return r;
}

void RememberedSettings::LoadOutput(const Reader& read, Remembered& r) const {
  r.rate = read.Int(kRate, 1, kMaxSampleRate).value_or(r.rate);
  LoadChannels(read, r.channels);
  const auto channels = static_cast<std::uint16_t>(r.channels.count);
  const auto format = read.Read<std::vector<std::uint8_t>>(
      kFormat, "a wave format record for the channels chosen",
      [channels](const std::string& t) -> std::optional<std::vector<std::uint8_t>> {
        auto bytes = SettingsText::ToBytes(t);
        if (!bytes || (!bytes->empty() &&
                       (!IsFormat(*bytes) || WaveFormat::Parse(*bytes)->channels != channels)))
          return std::nullopt;
        return bytes;
      });
  const auto id = read.Name(kFormatId, kMaxName);
  const auto tag = read.Name(kFormatTag, kMaxName);
  // The record and its texts go together or not at all.
  if (format && id && tag) {
    r.format = *format;
    r.formatId = *id;
    r.formatTag = *tag;
  }
  r.fileType = read.Read<std::string>(kFileType, "a file type such as wav",
                                      [](const std::string& t) -> std::optional<std::string> {
                                        if (!IsFileType(t)) return std::nullopt;
                                        return t;
                                      })
                   .value_or(r.fileType);
  for (const auto& type : FileType::All()) {
    if (type.IsWav()) continue;
    const auto setting =
        ReadOffered(read, type.setting.rememberedKey, "a setting the type's chooser offers",
                    [&type](std::int32_t v) { return type.IsChoice(v); });
    if (setting) r.codecSettings[type.extension] = *setting;
    if (type.depth.rememberedKey.empty()) continue;
    const auto bits = ReadOffered(
        read, type.depth.rememberedKey, "a depth the type's chooser offers",
        [&type](std::int32_t v) { return type.HasDepth(static_cast<std::uint16_t>(v)); });
    if (bits) r.codecBits[type.extension] = static_cast<std::uint16_t>(*bits);
  }
  const auto* files = files_.get();
  r.folder = read.Read<std::string>(kFolder, "an existing folder",
                                    [files](const std::string& t) -> std::optional<std::string> {
                                      if (!t.empty() && (t.front() != '/' || !IsName(t, kMaxPath) ||
                                                         !files->IsFolder(t)))
                                        return std::nullopt;
                                      return t;
                                    })
                 .value_or(r.folder);
}

// A file written before more than two channels has the stereo box's value alone; a pick that does
// not fit the count is not used, and the count records the device's first channels.
void RememberedSettings::LoadChannels(const Reader& read, RememberedChannels& c) {
  const bool stereo = read.Bool(kStereo).value_or(c.count > 1);
  c.count = static_cast<std::int16_t>(
      read.Int(kChannels, 1, RememberedChannels::kMaxCount).value_or(stereo ? 2 : 1));
  const std::int64_t count = c.count;
  const auto pick = read.Read<RememberedChannels>(
      kPick, "a device channel from 1 for each channel",
      [count](const std::string& t) -> std::optional<RememberedChannels> {
        const auto numbers = SettingsText::ToInts(t);
        if (!numbers) return std::nullopt;
        return RememberedChannels::Of(count, *numbers);
      });
  if (pick) c = *pick;
}

// An input with a value that fails its check is left out, the others keep their order: its device
// or line in place of a damaged one would record the first input twice.
void RememberedSettings::LoadInputs(const Reader& read, RememberedInputs& in) {
  in.mix = read.Bool(kInputsMixed).value_or(in.mix);
  const auto count = read.Int(kInputCount, 0, RememberedInputs::kMaxFurther).value_or(0);
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    bool whole = true;
    // A missing value keeps its default; one that is there and fails leaves the input out.
    const auto checked = [&](const std::string& key, const auto& value) {
      whole = whole && (value || !read.Has(key.c_str()));
      return value;
    };
    const std::string device = InputKey(i, "Device"), line = InputKey(i, "Line"),
                      gain = InputKey(i, "GainDB");
    TakeInput input;
    input.device = checked(device, read.Name(device.c_str(), kMaxName)).value_or("");
    input.line = checked(line, read.Name(line.c_str(), kMaxName)).value_or("");
    input.gainDb = checked(gain, read.Double(gain.c_str(), RememberedInputs::kMinGainDb,
                                             RememberedInputs::kMaxGainDb))
                       .value_or(input.gainDb);
    if (whole) in.also.push_back(std::move(input));
  }
}

// Each parameter is held to its row's range, the settings window's: nothing else sets them.
void RememberedSettings::LoadEffects(const Reader& read, RememberedEffects& e) {
  e.used = read.Int(kEffectsUsed, 0,
                    clsDSP::EffectEcho | clsDSP::EffectPhaseShift | clsDSP::EffectAmplify |
                        clsDSP::EffectEqualizer)
               .value_or(e.used);
  const auto rows = EffectParameterTable::Rows();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const EffectParameter& p = rows[r];
    const std::string key = p.Key();
    if (p.PerBand()) {
      e.bandGains = read.BandGains(key.c_str(), p).value_or(e.bandGains);
    } else if (p.Whole()) {
      const auto v =
          read.Int(key.c_str(), static_cast<std::int64_t>(p.min), static_cast<std::int64_t>(p.max));
      if (v) e.values[r] = *v;
    } else {
      const auto v = read.Float(key.c_str(), static_cast<float>(p.min), static_cast<float>(p.max));
      if (v) e.values[r] = *v;
    }
  }
}

void RememberedSettings::LoadOptions(const Reader& read, RememberedOptions& o) {
  for (const auto& field : kSwitchedFields) {
    const auto on = read.Bool(field.onKey);
    LoadSwitched(on, read.Int(field.key, field.low, field.high), o.*field.member);
  }
  const auto sound = read.Bool(kSoundActivated);
  LoadSwitched(sound,
               read.Double(kThreshold, TakeLimits::kMinThresholdDb, TakeLimits::kMaxThresholdDb),
               o.thresholdDb);
  o.holdSeconds = read.Double(kHold, 0, TakeLimits::kMaxHoldSeconds).value_or(o.holdSeconds);
  o.preRollSeconds =
      read.Double(kPreRoll, 0, TakeLimits::kMaxPreRollSeconds).value_or(o.preRollSeconds);
  o.splitOnPause = read.Bool(kSplitOnPause).value_or(o.splitOnPause);
  LoadSwitched(read.Bool(kKeepBeforeOn),
               read.Double(kKeepBefore, RememberedOptions::kMinKeepBeforeSeconds,
                           TakeLimits::kMaxPreRollSeconds),
               o.keepBefore);
}

void RememberedSettings::SaveOptions(const RememberedOptions& o) {
  platform::Settings& s = *store_;
  const auto flag = [](bool on) { return on ? "true" : "false"; };
  for (const auto& field : kSwitchedFields) {
    s.SetValue(field.onKey, flag((o.*field.member).on));
    // A start time never given stays unwritten: it is no value the dialog could set.
    if ((o.*field.member).value != RememberedOptions::kNoTime)
      s.SetValue(field.key, SettingsText::FromInt((o.*field.member).value));
  }
  s.SetValue(kSoundActivated, flag(o.thresholdDb.on));
  s.SetValue(kThreshold, SettingsText::FromDouble(o.thresholdDb.value));
  s.SetValue(kHold, SettingsText::FromDouble(o.holdSeconds));
  s.SetValue(kPreRoll, SettingsText::FromDouble(o.preRollSeconds));
  s.SetValue(kSplitOnPause, flag(o.splitOnPause));
  s.SetValue(kKeepBeforeOn, flag(o.keepBefore.on));
  s.SetValue(kKeepBefore, SettingsText::FromDouble(o.keepBefore.value));
}

// Keys of inputs beyond the count stay in the file unread: the store forgets only everything.
void RememberedSettings::SaveInputs(const RememberedInputs& in) {
  platform::Settings& s = *store_;
  s.SetValue(kInputsMixed, in.mix ? "true" : "false");
  s.SetValue(kInputCount, SettingsText::FromInt(static_cast<std::int64_t>(in.also.size())));
  for (std::size_t i = 0; i < in.also.size(); ++i) {
    s.SetValue(InputKey(i, "Device"), in.also[i].device);
    s.SetValue(InputKey(i, "Line"), in.also[i].line);
    s.SetValue(InputKey(i, "GainDB"), SettingsText::FromDouble(in.also[i].gainDb));
  }
}

void RememberedSettings::SaveEffects(const RememberedEffects& e) {
  const auto rows = EffectParameterTable::Rows();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const EffectParameter& p = rows[r];
    if (p.PerBand())
      store_->SetValue(p.Key(), SettingsText::FromFloats(e.bandGains));
    else if (p.Whole())
      store_->SetValue(p.Key(), SettingsText::FromInt(static_cast<std::int64_t>(e.values[r])));
    else
      store_->SetValue(p.Key(), SettingsText::FromFloat(static_cast<float>(e.values[r])));
  }
}

void RememberedSettings::Save(const Remembered& r) {
  platform::Settings& s = *store_;
  s.SetValue(kDevice, r.deviceName);
  s.SetValue(kDeviceKind, r.deviceKind);
  s.SetValue(kLine, r.line);
  SaveInputs(r.inputs);
  s.SetValue(kRate, SettingsText::FromInt(r.rate));
  // An earlier version reading the file finds the stereo box's value.
  s.SetValue(kStereo, r.channels.count > 1 ? "true" : "false");
  s.SetValue(kChannels, SettingsText::FromInt(r.channels.count));
  s.SetValue(kPick, SettingsText::FromInts({r.channels.pick.begin(), r.channels.pick.end()}));
  s.SetValue(kFormat, SettingsText::FromBytes(r.format));
  s.SetValue(kFormatId, r.formatId);
  s.SetValue(kFormatTag, r.formatTag);
  s.SetValue(kFileType, r.fileType);
  for (const auto& type : FileType::All())
    if (const auto kept = r.codecSettings.find(type.extension);
        !type.IsWav() && kept != r.codecSettings.end())
      s.SetValue(type.setting.rememberedKey, SettingsText::FromInt(kept->second));
  for (const auto& type : FileType::All())
    if (const auto kept = r.codecBits.find(type.extension);
        !type.depth.rememberedKey.empty() && kept != r.codecBits.end())
      s.SetValue(type.depth.rememberedKey, SettingsText::FromInt(kept->second));
  s.SetValue(kFolder, r.folder);
  s.SetValue(kEffectsUsed, SettingsText::FromInt(r.effects.used));
  SaveEffects(r.effects);
  SaveOptions(r.options);
  if (r.windowPosition) {
    s.SetValue(kWindowX, SettingsText::FromInt(r.windowPosition->first));
    s.SetValue(kWindowY, SettingsText::FromInt(r.windowPosition->second));
  }
  if (!s.Sync()) eventLog_->LogError("Settings: the settings file could not be written");
}

void RememberedSettings::Reset() {
  // Clearing changes the store, and the sync that follows carries the empty state to the file.
  store_->Clear();
  if (!store_->Sync()) eventLog_->LogError("Settings: the settings file could not be written");
}

} // namespace corbelle
