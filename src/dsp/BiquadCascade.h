#pragma once

#include "dsp/BiquadCoefficients.h"
#include "dsp/BiquadState.h"
#include "dsp/SampleArithmetic.h"
#include "dsp/StridedBlock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace corbelle {

// Runs up to ten biquads one after another over a stream of frames of Channels channels, 16-bit
// or float samples, each biquad taking the previous one's output as a sample (limited, or
// tamed), each channel with its own memory, with exactly the result of running each biquad's
// recursion over each channel in turn (BiquadState::Next). The lanes of the vectors hold one biquad
// of one channel each, the channels of a biquad side by side; biquad j works on the frame that came
// in j x kSkew steps earlier, so the lanes of one step are independent and four at a time share
// vector operations. The skew of several steps between neighbours keeps the long path from one
// biquad's output to the next one's input out of the loop that carries each step into the next;
// only each biquad's own recursion remains there. The price is a latency of some frames, which
// Drain empties; the states given to Add hold the memory again after Drain. One object serves one
// block: Run, or pushes and then Drain.
template <std::size_t Channels, class Sample = std::int16_t> class BiquadCascadeOf {
  static_assert(Channels == 1 || Channels == 2);

public:
  static constexpr std::size_t kMaxFilters = 10;
  // Steps between a biquad and the next one in the chain.
  static constexpr std::size_t kSkew = 4;
  // What goes in and comes out per step: a sample, or a frame with the channels in lanes.
  using Frame = std::conditional_t<Channels == 1, double, dsp::Doubles2>;

  BiquadCascadeOf() = default;
  BiquadCascadeOf(const BiquadCascadeOf&) = delete;
  BiquadCascadeOf& operator=(const BiquadCascadeOf&) = delete;

  // Appends a biquad: its design and the memory of each channel it works on, which must outlive
  // the cascade. Returns false, adding nothing, once kMaxFilters are in.
  bool Add(const BiquadCoefficients& coefficients, std::span<BiquadState, Channels> states) {
    if (count_ == kMaxFilters) return false;
    for (std::size_t c = 0; c < Channels; ++c) {
      const std::size_t lane = lanes_ % kLanes;
      if (lane == 0) { // a new quad, its lanes passing frames on unchanged until filled
        for (std::size_t k = 0; k < kLanes; ++k)
          quads_[quadCount_].Load(k, BiquadCoefficients::Identity(), BiquadState{});
        ++quadCount_;
        stages_ = kLanes * quadCount_ / Channels;
      }
      quads_[quadCount_ - 1].Load(lane, coefficients, states[c]);
      states_[lanes_++] = &states[c];
    }
    ++count_;
    return true;
  }
  bool Add(const BiquadCoefficients& coefficients, BiquadState& state) requires(Channels == 1) {
    return Add(coefficients, std::span<BiquadState, 1>(&state, 1));
  }
  std::size_t Count() const { return count_; }

  // A whole mono block in place, then Drain.
  void Run(std::span<Sample> block) requires(Channels == 1) {
    auto unchanged = [](Sample s) { return s; };
    RunWith(Block(block), unchanged);
  }

  // The same over the frames of a block (channel 0 of each frame seen through frames, the others
  // following it), with each frame first taken through source, just as the biquads take it in:
  // source gets a sample (or a pointer to a frame's first sample) and returns the Frame to filter,
  // and sees every frame once, in order. Instantiated inside a caller's vector versions, so that
  // it shares their instructions.
  using Block = StridedBlockOf<Sample>;
  template <class Source> void RunWith(Block frames, Source& source);

  // How many steps an output lags behind its input.
  std::size_t Latency() const { return stages_ == 0 ? 0 : (stages_ - 1) * kSkew; }

  // Feeds one frame; true when an output is ready, the one of the frame Latency() pushes ago.
  bool Push(const Frame& frame) {
    if (stages_ == 0) {
      output_ = frame;
      return true;
    }
    ++pushed_;
    if (step_ >= Latency())
      StepAll(frame);
    else
      StepSome(frame);
    const bool ready = step_ >= Latency();
    if (ready) output_ = LastOutput();
    ++step_;
    return ready;
  }
  const Frame& Output() const { return output_; }

  // Writes the outputs still in the pipeline (min(pushes, Latency()) of them) and hands the
  // memory back to the states.
  void Drain(Block rest) {
    if (stages_ == 0) return;
    // Without new frames the steps only move the biquads still behind; the last one reaches the
    // last frame at step pushed_ + Latency() - 1.
    std::size_t k = 0;
    for (; step_ < pushed_ + Latency(); ++step_) {
      StepSome(Frame{});
      if (step_ >= Latency() && k < rest.size()) Write(rest, k++, LastOutput());
    }
    for (std::size_t j = 0; j < lanes_; ++j)
      quads_[j / kLanes].Store(j % kLanes, *states_[j]);
  }

private:
  using Doubles4 = dsp::Doubles4;
  static constexpr std::size_t kLanes = 4;
  static constexpr std::size_t kMaxQuads = (kMaxFilters * Channels + kLanes - 1) / kLanes;

  // Four biquad lanes of one vector, per lane the arithmetic of BiquadState::Step.
  struct SectionQuad {
    Doubles4 b0, b1, b2, a1, a2, x1, x2, y1, y2;

    void Load(std::size_t lane, const BiquadCoefficients& c, const BiquadState& s) {
      b0[lane] = c.b0, b1[lane] = c.b1, b2[lane] = c.b2, a1[lane] = c.a1, a2[lane] = c.a2;
      x1[lane] = s.x1, x2[lane] = s.x2, y1[lane] = s.y1, y2[lane] = s.y2;
    }
    void Store(std::size_t lane, BiquadState& s) const {
      s.x1 = x1[lane], s.x2 = x2[lane], s.y1 = y1[lane], s.y2 = y2[lane];
    }
    CORBELLE_DSP_INLINE void Step(const Doubles4& samples, Doubles4& result) {
      Doubles4 x, y;
      dsp::Unit<Sample>(samples, x);
      dsp::StoredAsFloat(b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2, y);
      x2 = x1;
      if constexpr (std::is_same_v<Sample, float>)
        x1 = x;
      else
        dsp::StoredAsFloat(x, x1);
      y2 = y1;
      y1 = y;
      dsp::FromUnit<Sample>(y, result);
    }
    void StepLanes(const Doubles4& samples, const dsp::Mask4& active, Doubles4& result) {
      const SectionQuad before = *this;
      Doubles4 r;
      Step(samples, r);
      x1 = active ? x1 : before.x1;
      x2 = active ? x2 : before.x2;
      y1 = active ? y1 : before.y1;
      y2 = active ? y2 : before.y2;
      result = active ? r : result;
    }
  };

  // The limited outputs of each quad, as whole numbers, of the last kSkew steps: step t's in
  // slot t % kSkew, which step t + kSkew reads and then overwrites.
  using Outputs = Doubles4[kMaxQuads];

  // Quad q's lanes take what the lanes Channels places before them gave kSkew steps ago; the
  // first ones of quad 0 take the new frame.
  CORBELLE_DSP_INLINE static void Inputs(const Doubles4* then, std::size_t q, const Frame& frame,
                                         Doubles4& in) {
    const Doubles4& own = then[q];
    if constexpr (Channels == 1) {
      in = Doubles4{q == 0 ? frame : then[q - 1][3], own[0], own[1], own[2]};
    } else {
      in = q == 0 ? Doubles4{frame[0], frame[1], own[0], own[1]}
                  : Doubles4{then[q - 1][2], then[q - 1][3], own[0], own[1]};
    }
  }
  // The outputs of the last biquad in the quads' lanes.
  CORBELLE_DSP_INLINE static Frame Last(const Doubles4& quad) {
    if constexpr (Channels == 1)
      return quad[3];
    else
      return dsp::Doubles2{quad[2], quad[3]};
  }
  CORBELLE_DSP_INLINE static void Write(Block frames, std::size_t i, const Frame& out) {
    if constexpr (Channels == 1) {
      frames[i] = static_cast<Sample>(out);
    } else {
      Sample* frame = &frames[i];
      frame[0] = static_cast<Sample>(out[0]);
      frame[1] = static_cast<Sample>(out[1]);
    }
  }
  template <class Source>
  CORBELLE_DSP_INLINE static Frame Take(Source& source, Block frames, std::size_t i) {
    if constexpr (Channels == 1)
      return source(frames[i]);
    else
      return source(&frames[i]);
  }

  const Outputs& Slot() const { return outs_[step_ % kSkew]; }
  Outputs& Slot() { return outs_[step_ % kSkew]; }
  Frame LastOutput() const { return Last(Slot()[quadCount_ - 1]); }

  // Last quad first: each reads the outputs of the quad before it before they are replaced.
  void StepAll(const Frame& frame) {
    for (std::size_t q = quadCount_; q-- > 0;) {
      Doubles4 in;
      Inputs(Slot(), q, frame, in);
      quads_[q].Step(in, Slot()[q]);
    }
  }
  void StepSome(const Frame& frame) {
    // The biquad of lane j is at input number step_ - (j / Channels) x kSkew, which exists when
    // that is from 0 to below pushed_.
    const auto busy = [this](std::size_t j) -> long long {
      const std::size_t lag = j / Channels * kSkew;
      return lag <= step_ && step_ - lag < pushed_ ? -1 : 0;
    };
    for (std::size_t q = quadCount_; q-- > 0;) {
      Doubles4 in;
      Inputs(Slot(), q, frame, in);
      const std::size_t j = kLanes * q;
      quads_[q].StepLanes(in, dsp::Mask4{busy(j), busy(j + 1), busy(j + 2), busy(j + 3)},
                          Slot()[q]);
    }
  }
  template <std::size_t Quads, class Source> void RunAll(Block frames, Source& source);
  // One step of every quad in locals: as StepAll, with the slot of outputs given.
  template <std::size_t Quads>
  CORBELLE_DSP_INLINE static void StepLocal(SectionQuad (&quads)[Quads], Doubles4 (&slot)[Quads],
                                            const Frame& frame) {
    for (std::size_t q = Quads; q-- > 0;) {
      Doubles4 in;
      Inputs(slot, q, frame, in);
      quads[q].Step(in, slot[q]);
    }
  }

  BiquadState* states_[kMaxFilters * Channels] = {};
  std::size_t count_ = 0; // biquads
  std::size_t lanes_ = 0; // lanes in use: biquads x channels
  SectionQuad quads_[kMaxQuads];
  Outputs outs_[kSkew] = {};
  std::size_t quadCount_ = 0;
  std::size_t stages_ = 0; // biquads in the pipeline, those passing frames on included
  std::size_t pushed_ = 0; // steps taken with a real frame
  std::size_t step_ = 0;   // steps taken in all
  Frame output_{};
};

using BiquadCascade = BiquadCascadeOf<1>;
using StereoBiquadCascade = BiquadCascadeOf<2>;

// The steps at which every biquad has a frame, from step_ on, with the quads and the recent
// outputs copied into locals so that the compiler can keep them in registers, kSkew steps at a
// time so that every slot is known when compiling.
template <std::size_t Channels, class Sample>
template <std::size_t Quads, class Source>
CORBELLE_DSP_INLINE inline void BiquadCascadeOf<Channels, Sample>::RunAll(Block frames,
                                                                          Source& source) {
  const std::size_t lag = Latency();
  for (; step_ % kSkew != 0 && step_ < frames.size(); ++step_) {
    StepAll(Take(source, frames, step_));
    Write(frames, step_ - lag, LastOutput());
  }
  SectionQuad quads[Quads];
  Doubles4 outs[kSkew][Quads];
  std::copy_n(quads_, Quads, quads);
  for (std::size_t s = 0; s < kSkew; ++s)
    std::copy_n(outs_[s], Quads, outs[s]);
  std::size_t i = step_;
  for (; i + kSkew <= frames.size(); i += kSkew) {
    StepLocal(quads, outs[0], Take(source, frames, i));
    Write(frames, i - lag, Last(outs[0][Quads - 1]));
    StepLocal(quads, outs[1], Take(source, frames, i + 1));
    Write(frames, i + 1 - lag, Last(outs[1][Quads - 1]));
    StepLocal(quads, outs[2], Take(source, frames, i + 2));
    Write(frames, i + 2 - lag, Last(outs[2][Quads - 1]));
    StepLocal(quads, outs[3], Take(source, frames, i + 3));
    Write(frames, i + 3 - lag, Last(outs[3][Quads - 1]));
  }
  static_assert(kSkew == 4, "the loop above takes kSkew steps");
  std::copy_n(quads, Quads, quads_);
  for (std::size_t s = 0; s < kSkew; ++s)
    std::copy_n(outs[s], Quads, outs_[s]);
  for (step_ = i; step_ < frames.size(); ++step_) {
    StepAll(Take(source, frames, step_));
    Write(frames, step_ - lag, LastOutput());
  }
}

template <std::size_t Channels, class Sample>
template <class Source>
CORBELLE_DSP_INLINE inline void BiquadCascadeOf<Channels, Sample>::RunWith(Block frames,
                                                                           Source& source) {
  if (stages_ == 0) {
    for (std::size_t i = 0; i < frames.size(); ++i)
      Write(frames, i, Take(source, frames, i));
    return;
  }
  const std::size_t fill = std::min(Latency(), frames.size());
  for (std::size_t i = 0; i < fill; ++i)
    Push(Take(source, frames, i));
  // Written out, so that every case is compiled where RunWith is, with its instructions.
  switch (quadCount_) {
  case 1:
    RunAll<1>(frames, source);
    break;
  case 2:
    RunAll<2>(frames, source);
    break;
  case 3:
    RunAll<3>(frames, source);
    break;
  default:
    if constexpr (kMaxQuads == 5) {
      if (quadCount_ == 4)
        RunAll<4>(frames, source);
      else
        RunAll<5>(frames, source);
    }
    break;
  }
  static_assert(kMaxQuads == 3 || kMaxQuads == 5);
  pushed_ = frames.size();
  Drain(frames.Last(fill));
}

} // namespace corbelle
