#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>

namespace corbelle::platform {

// What one call of Resampler::Process did, in frames.
struct ResampledFrames {
  std::size_t consumed = 0;
  std::size_t produced = 0;
};

// A sample-rate converter of interleaved float frames whose ratio may change between calls
// without a break in the sound. The joiner of a take's inputs bends a second input's clock to the
// first's with it, so the ratio stays within a fraction of a per cent of 1.
class Resampler {
public:
  virtual ~Resampler() = default;
  // Input frames taken per output frame from the next call on (1.0001: the input runs 100 ppm
  // fast and is read faster); gives back the ratio it will take, the nearest it can.
  virtual double SetRatio(double inputPerOutput) = 0;
  // Converts what it can of `input` into `output`, both interleaved whole frames. The sound is not
  // delayed: the first output frame stands where the first input frame does.
  virtual ResampledFrames Process(std::span<const float> input, std::span<float> output) = 0;
};

// Makes a converter for a channel count at a nominal rate; the composition root passes the
// backend's, tests of forced failures a fake's.
using ResamplerMaker = std::function<std::unique_ptr<Resampler>(int channels, int rate)>;

} // namespace corbelle::platform
