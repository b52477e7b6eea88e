#pragma once

#include "platform/codecs/decoder/SoundDecoder.h"
#include "takes/Take.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corbelle {

// The waveform of a take as the lowest and highest sample of each of a number of columns (one a
// pixel), computed once on a thread of its own while the window goes on. It reads the take in
// blocks of a fixed size, so its memory is the columns and one block, whatever the take's length.
class WaveformPeaks {
public:
  struct Column {
    float low = 0;
    float high = 0;
  };

  // The takes window's columns, scaled to the view's width: enough for a wide screen.
  static constexpr std::size_t kWindowColumns = 2048;

  // Starts at once.
  WaveformPeaks(std::shared_ptr<platform::SoundDecoder> decoder, const Take& take,
                std::size_t columns);
  // Stops the thread at its next block.
  ~WaveformPeaks();
  WaveformPeaks(const WaveformPeaks&) = delete;
  WaveformPeaks& operator=(const WaveformPeaks&) = delete;

  bool Ready() const { return ready_; }
  // The columns as far as they are computed (those not reached yet are flat).
  std::vector<Column> Columns() const;
  std::size_t Count() const { return count_; }
  // Why the take could not be read to its end, once it is ready; "" otherwise.
  std::string Failure() const;

private:
  void Compute(Take take);

  std::shared_ptr<platform::SoundDecoder> decoder_;
  std::size_t count_;
  mutable std::mutex mutex_;
  std::vector<Column> columns_;
  std::string failure_;
  std::atomic<bool> ready_{false};
  std::atomic<bool> cancelled_{false};
  std::thread thread_;
};

} // namespace corbelle
