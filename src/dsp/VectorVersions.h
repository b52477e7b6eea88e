#pragma once

// The loops that gain most from wider vectors come in one version per instruction set, chosen
// when the program starts: 256-bit vectors with 32 registers (AVX-512VL), 256-bit vectors with
// 16 (AVX2), and the baseline. A loop is written once, as an always-inline lambda handed to
// RunVersioned, which compiles it into each version; the lambda and everything it calls must be
// always-inline so that each version holds all of its instructions.
//
// A build can fix one version instead, so that the tests run exactly the arithmetic each version
// ships: CORBELLE_DSP_ONLY_default, CORBELLE_DSP_ONLY_avx2 or CORBELLE_DSP_ONLY_avx512.

#define CORBELLE_DSP_INLINE __attribute__((always_inline))

namespace corbelle::dsp {

enum class VectorVersion { kDefault, kAvx2, kAvx512 };

// The best version this processor runs, found once.
VectorVersion ChosenVersion();

template <class Body> __attribute__((target("avx512f,avx512vl"))) void RunAvx512(Body& body) {
  body();
}
template <class Body> __attribute__((target("avx2"))) void RunAvx2(Body& body) { body(); }
template <class Body> void RunDefault(Body& body) { body(); }

template <class Body> void RunVersioned(Body&& body) {
#if defined(CORBELLE_DSP_ONLY_default)
  RunDefault(body);
#elif defined(CORBELLE_DSP_ONLY_avx2)
  RunAvx2(body);
#elif defined(CORBELLE_DSP_ONLY_avx512)
  RunAvx512(body);
#else
  switch (ChosenVersion()) {
  case VectorVersion::kAvx512:
    RunAvx512(body);
    break;
  case VectorVersion::kAvx2:
    RunAvx2(body);
    break;
  case VectorVersion::kDefault:
    RunDefault(body);
    break;
  }
#endif
}

// The same with at most the AVX2 version, for a loop whose AVX-512 code is the slower: the
// AVX-512 build of the tests runs the AVX2 code too, as the program does on such a processor.
template <class Body> void RunVersionedUpToAvx2(Body&& body) {
#if defined(CORBELLE_DSP_ONLY_default)
  RunDefault(body);
#elif defined(CORBELLE_DSP_ONLY_avx2) || defined(CORBELLE_DSP_ONLY_avx512)
  RunAvx2(body);
#else
  if (ChosenVersion() == VectorVersion::kDefault)
    RunDefault(body);
  else
    RunAvx2(body);
#endif
}

} // namespace corbelle::dsp
