/*
 * Asks the processor which vector instruction sets it runs, once at the first call, and testing
 * AVX-512 before AVX2 decides when both are present.
 */
#include "dsp/VectorVersions.h"

namespace corbelle::dsp {

namespace {

VectorVersion Detect() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl"))
    return VectorVersion::kAvx512;
  if (__builtin_cpu_supports("avx2")) return VectorVersion::kAvx2;
  return VectorVersion::kDefault;
}

} // namespace

VectorVersion ChosenVersion() {
  static const VectorVersion version = Detect();
  return version;
}

} // namespace corbelle::dsp
