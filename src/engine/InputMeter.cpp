/*
 * Runs a recorder of its own, made by the engine's factory, and keeps the largest magnitude of the
 * latest block for Peak to read. The recorder becomes the member only once started, so a failed
 * Open leaves the meter closed with its reason in failure_.
 */
#include "engine/InputMeter.h"

#include "engine/JoinedTake.h"
#include "engine/RecordingEngine.h"

#include <algorithm>
#include <cstdlib>

namespace corbelle {

namespace {

constexpr std::int32_t kMeterRate = 44100;

} // namespace

InputMeter::InputMeter(RecordingEngine& engine) : engine_(engine) {}

InputMeter::~InputMeter() { Close(); }

bool InputMeter::Open(const TakeInput& input) {
  Close();
  failure_.clear();
  if (!engine_.Further().recorders) {
    failure_ = "This program records one input.";
    return false;
  }
  auto recorder = engine_.Further().recorders();
  InputChoice& first = engine_.Input();
  // An empty device name means the first input's selected device; a selection below 0 is taken as
  // device 0.
  const std::string device =
      input.device.empty() ? first.DeviceName(std::max(first.SelectedDevice(), 0)) : input.device;
  if (!JoinedTake::Select(*recorder, input, device)) {
    failure_ = "The input \"" + (input.line.empty() ? device : input.line) + "\" was not found";
    return false;
  }
  const auto channels =
      static_cast<std::int16_t>(std::max<std::size_t>(1, recorder->ChannelNames().size()));
  recorder->OnGotData([this](std::span<std::int16_t> samples, std::int32_t& bytes) {
    const std::size_t count =
        std::min(samples.size(), static_cast<std::size_t>(std::max(bytes, 0)) / 2);
    // An int holds 32768, so a sample of -32768 gives a peak of 1.0 and one of 16384 gives 0.5.
    int largest = 0;
    for (const std::int16_t s : samples.first(count))
      largest = std::max(largest, std::abs(static_cast<int>(s)));
    peak_ = static_cast<float>(largest) / 32768.0f;
  });
  if (!recorder->StartRecord(TakeFormat{kMeterRate, channels, SampleFormat::S16})) {
    failure_ = recorder->StartFailure();
    if (failure_.empty())
      failure_ = "The input \"" + JoinedTake::NameOf(*recorder) + "\" could not be opened";
    return false;
  }
  recorder_ = std::move(recorder);
  return true;
}

float InputMeter::Peak() const { return recorder_ ? peak_ : 0.0f; }

void InputMeter::Close() {
  // Stopped before the peak is cleared, because the callback writes peak_ through this object.
  if (recorder_) recorder_->StopRecord();
  recorder_.reset();
  peak_ = 0.0f;
}

std::string InputMeter::Failure() const { return failure_; }

} // namespace corbelle
