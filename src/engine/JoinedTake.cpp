/*
 * Records several inputs as one take by bringing their blocks onto a common timeline. Input 0 is
 * the engine's own recorder, fed in through FirstBlock; recorders_[i] is input i + 1 and delivers
 * through handlers set in Start. Find comes first, since it fills the shapes, names and recorders
 * that Start, Block and Add index by that number. Each block then passes through Block and Add to
 * the joiner, and what the joiner can give out goes to the joined handler.
 */
#include "engine/JoinedTake.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <type_traits>
#include <utility>

namespace corbelle {

namespace {

// Cuts at the first NUL; without one, find gives npos and the whole name is kept.
std::string Trimmed(const std::string& name) { return name.substr(0, name.find('\0')); }

bool SameName(const std::string& a, const std::string& b) {
  // Both ends are given, so names of different lengths never match.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // tolower is undefined for negative values, which a plain char above 127 can be.
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

} // namespace

std::string JoinedTake::NameOf(const WaveInRecorder& recorder) {
  if (recorder.MixerLineCount() > 0)
    return Trimmed(recorder.MixerLineName(recorder.SelectedMixerLine()));
  return recorder.DeviceName(std::max(recorder.SelectedDevice(), 0));
}

bool JoinedTake::Select(WaveInRecorder& recorder, const TakeInput& input,
                        const std::string& device) {
  recorder.RefreshDevices();
  bool found = false;
  // A device of the right name that cannot be selected does not end the search; a later one of the
  // same name still gets its chance.
  for (std::int32_t i = 0; i < recorder.DeviceCount() && !found; ++i)
    found = SameName(recorder.DeviceName(i), device) && recorder.SelectDevice(i);
  if (!found) return false;
  if (input.line.empty()) return true;
  for (std::int32_t i = 0; i < recorder.MixerLineCount(); ++i)
    if (SameName(Trimmed(recorder.MixerLineName(i)), input.line))
      return recorder.SelectMixerLine(i);
  return false;
}

JoinedTake::JoinedTake(WaveInRecorder& first, const FurtherInputs& further,
                       const TakeChoice& choice)
    : first_(first), further_(further), choice_(choice) {}

// The recorders' handlers hold `this`, so the capture ends before the members they use go.
JoinedTake::~JoinedTake() { Stop(); }

std::string JoinedTake::FirstName() const {
  return first_.SelectedDevice() < 0 ? first_.DeviceName(0) : NameOf(first_);
}

std::string JoinedTake::Find() {
  const std::string firstDevice = first_.DeviceName(std::max(first_.SelectedDevice(), 0));
  shapes_ = {InputShape{FirstName(), std::max<int>(choice_.channels, 1), 0.0}};
  names_ = {shapes_.front().name};
  for (const TakeInput& input : choice_.also) {
    auto recorder = further_.recorders();
    // Without a device name the input is another line of the first input's device.
    const std::string device = input.device.empty() ? firstDevice : input.device;
    if (!Select(*recorder, input, device))
      return "The input \"" + (input.line.empty() ? device : input.line) + "\" was not found";
    // At least one channel, because Add divides by this count.
    const auto channels = std::max<int>(1, static_cast<int>(recorder->ChannelNames().size()));
    shapes_.push_back({NameOf(*recorder), channels, input.gainDb});
    names_.push_back(shapes_.back().name);
    recorders_.push_back(std::move(recorder));
  }
  peaks_.assign(shapes_.size(), 0.0f);
  return {};
}

std::size_t JoinedTake::Channels() const {
  // Mixed, the take has the choice's 2 channels, say; unmixed, inputs of 2, 1 and 2 channels give
  // 5.
  if (choice_.mix) return static_cast<std::size_t>(std::max<int>(choice_.channels, 1));
  std::size_t channels = 0;
  for (const InputShape& shape : shapes_)
    channels += static_cast<std::size_t>(shape.channels);
  return channels;
}

std::string JoinedTake::Start(std::int32_t rate, SampleFormat captured) {
  rate_ = rate;
  lostTold_ = false;
  timelines_.assign(shapes_.size(), Timeline{});
  // The joiner and timelines stand before any further recorder starts, as a block may follow at
  // once. Add drops whatever comes while there is no joiner.
  joiner_.emplace(shapes_, JoinLayout{choice_.mix, std::max<int>(choice_.channels, 1)}, rate,
                  further_.resamplers);
  for (std::size_t i = 0; i < recorders_.size(); ++i) {
    WaveInRecorder& recorder = *recorders_[i];
    const std::size_t input = i + 1;
    recorder.OnGotData([this, input](std::span<std::int16_t> samples, std::int32_t& bytes) {
      // The byte count is cut to what the buffer holds, and a negative one counts as 0.
      Block(input, std::span<const std::int16_t>(samples).first(
                       std::min(samples.size(), static_cast<std::size_t>(std::max(bytes, 0)) / 2)));
    });
    recorder.OnGotFloatData([this, input](std::span<float> samples, std::int32_t& bytes) {
      Block(input, std::span<const float>(samples).first(
                       std::min(samples.size(), static_cast<std::size_t>(std::max(bytes, 0)) / 4)));
    });
    recorder.OnDeviceFailed([this, input] {
      // One loss is told per Start, whether it is noticed here or in Add.
      if (lost_ && !std::exchange(lostTold_, true)) lost_(names_[input]);
    });
    const TakeFormat format{rate, static_cast<std::int16_t>(shapes_[input].channels), captured};
    if (!recorder.StartRecord(format)) {
      // Stops the further inputs already started; the first input stays the caller's to stop.
      Stop();
      const std::string why = recorder.StartFailure();
      return "The input \"" + names_[input] + "\" could not be opened" +
             (why.empty() ? std::string() : ": " + why);
    }
  }
  return {};
}

void JoinedTake::Stop() {
  for (auto& recorder : recorders_)
    if (recorder->IsRecording()) recorder->StopRecord();
}

void JoinedTake::FirstBlock(std::span<const std::int16_t> samples) { Block(0, samples); }
void JoinedTake::FirstBlock(std::span<const float> samples) { Block(0, samples); }

template <class Sample> void JoinedTake::Block(std::size_t input, std::span<const Sample> samples) {
  if constexpr (std::is_same_v<Sample, float>) {
    Add(input, samples);
  } else {
    converted_.resize(samples.size());
    // -32768 becomes -1.0 and 16384 becomes 0.5.
    std::transform(samples.begin(), samples.end(), converted_.begin(),
                   [](std::int16_t s) { return static_cast<float>(s) / 32768.0f; });
    Add(input, converted_);
  }
}

// A block is handed over once it is full, never before its last frame was captured and often
// later (a server delivers in its own quanta, the message waits for the event loop): the
// earliest of the moments the blocks so far tell for the input's first frame is the best one,
// and each block's first frame lies the frames before it after that.
void JoinedTake::Add(std::size_t input, std::span<const float> samples) {
  if (!joiner_ || lostTold_) return;
  const auto channels = static_cast<std::size_t>(shapes_[input].channels);
  // Samples of an incomplete last frame are left out: 7 samples in stereo count as 6, or 3 frames.
  const std::size_t whole = samples.size() / channels * channels;
  const auto now = InputClock::now();
  const auto at = [this](std::int64_t frames) {
    return std::chrono::duration_cast<InputClock::duration>(
        std::chrono::duration<double>(static_cast<double>(frames) / rate_));
  };
  Timeline& line = timelines_[input];
  const std::int64_t before = line.frames;
  line.frames += static_cast<std::int64_t>(whole / channels);
  // At 48000 Hz, 480 frames arriving at 30 ms put the start at 20 ms. If the next 480 arrive at 35
  // ms, the start moves to 15 ms and that block is stamped 25 ms.
  const InputTime start = now - at(line.frames);
  if (!line.start || start < *line.start) line.start = start;
  joiner_->Add(input, samples.first(whole), *line.start + at(before));
  float peak = 0.0f;
  for (const float v : samples.first(whole))
    peak = std::max(peak, std::abs(v));
  peaks_[input] = peak;
  if (const auto lost = joiner_->Lost(now)) {
    // Set before the handler runs, so a block arriving from then on is dropped.
    lostTold_ = true;
    if (lost_) lost_(*lost);
    return;
  }
  const auto joined = joiner_->Join();
  if (joined.empty() || !joined_) return;
  // The handler gets a span it may write to, so it works on a copy.
  block_.assign(joined.begin(), joined.end());
  joined_(block_);
}

void JoinedTake::SetGain(std::size_t further, double gainDb) {
  // `further` counts from 0 without the first input, hence the + 1; before Start, or past the last
  // input, the call does nothing.
  if (joiner_ && further + 1 < shapes_.size()) joiner_->SetGain(further + 1, gainDb);
}

std::string JoinedTake::Statement() const { return joiner_ ? joiner_->Statement().Text() : ""; }

} // namespace corbelle
