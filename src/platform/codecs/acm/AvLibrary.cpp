/*
 * Loads the FFmpeg libraries at run time and fills the class's function pointers from them. The
 * first Available() runs Open, which opens the three libraries in order and then looks up the
 * functions of each; any failure closes whatever was opened. The outcome is kept for the life of
 * the object, so a failed attempt is not repeated.
 */
#include "platform/codecs/acm/AvLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace corbelle::platform {

namespace {

// Null counts as missing, and the && chains below stop at the first function not found.
template <typename Function> bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

} // namespace

// The name looked up is the member's own, so a member never holds another function.
#define CORBELLE_FIND(library, function) Find(library, #function, function)

// A major version of 61, for instance, gives "libavcodec.so.61".
AvLibrary::Names AvLibrary::Compiled() {
  return {"libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR),
          "libswresample.so." + std::to_string(LIBSWRESAMPLE_VERSION_MAJOR),
          "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR)};
}

std::shared_ptr<AvLibrary> AvLibrary::Shared() {
  // Never destroyed, so never closed: like a linked library it stays until the process ends, and
  // what it keeps in its own variables until then stays reachable rather than unmapped.
  static const auto* const shared =
      new std::shared_ptr<AvLibrary>(std::make_shared<AvLibrary>(Compiled()));
  return *shared;
}

AvLibrary::AvLibrary(Names names) : names_(std::move(names)) {}

AvLibrary::~AvLibrary() { Close(); }

bool AvLibrary::Available() {
  // Threads that arrive during the first call wait for it to finish, so each reads the final
  // available_.
  std::call_once(opened_, [this] { available_ = Open(); });
  return available_;
}

bool AvLibrary::Open() {
  const std::string* names[] = {&names_.avutil, &names_.swresample, &names_.avcodec};
  for (std::size_t i = 0; i < handles_.size(); ++i) {
    // RTLD_NOW makes a library with unresolved symbols fail here rather than at a later call;
    // RTLD_LOCAL keeps its symbols out of the look-ups of libraries loaded afterwards. libavutil
    // comes first because the other two depend on it.
    handles_[i] = dlopen(names[i]->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handles_[i] == nullptr) {
      Close();
      return false;
    }
  }
  // The indexes follow the order of names above. After a failure some pointers may already be set
  // though their library is closed, so only Available() tells whether they may be called.
  if (FindUtil(handles_[0]) && FindResample(handles_[1]) && FindCodec(handles_[2])) return true;
  Close();
  return false;
}

bool AvLibrary::FindUtil(void* library) {
  return CORBELLE_FIND(library, av_audio_fifo_alloc) &&
         CORBELLE_FIND(library, av_audio_fifo_free) && CORBELLE_FIND(library, av_audio_fifo_read) &&
         CORBELLE_FIND(library, av_audio_fifo_size) &&
         CORBELLE_FIND(library, av_audio_fifo_write) &&
         CORBELLE_FIND(library, av_channel_layout_copy) &&
         CORBELLE_FIND(library, av_channel_layout_default) &&
         CORBELLE_FIND(library, av_channel_layout_uninit) && CORBELLE_FIND(library, av_dict_free) &&
         CORBELLE_FIND(library, av_dict_set_int) && CORBELLE_FIND(library, av_frame_alloc) &&
         CORBELLE_FIND(library, av_frame_free) && CORBELLE_FIND(library, av_frame_get_buffer) &&
         CORBELLE_FIND(library, av_frame_make_writable) && CORBELLE_FIND(library, av_freep) &&
         CORBELLE_FIND(library, av_samples_alloc) && CORBELLE_FIND(library, av_samples_set_silence);
}

bool AvLibrary::FindResample(void* library) {
  return CORBELLE_FIND(library, swr_alloc_set_opts2) && CORBELLE_FIND(library, swr_convert) &&
         CORBELLE_FIND(library, swr_free) && CORBELLE_FIND(library, swr_get_out_samples) &&
         CORBELLE_FIND(library, swr_init);
}

// A function newly used by a codec stream needs its member in the class and its look-up in the
// chain of the library that exports it; otherwise its pointer stays null.
bool AvLibrary::FindCodec(void* library) {
  return CORBELLE_FIND(library, av_packet_alloc) && CORBELLE_FIND(library, av_packet_free) &&
         CORBELLE_FIND(library, av_packet_unref) &&
         CORBELLE_FIND(library, avcodec_alloc_context3) &&
         CORBELLE_FIND(library, avcodec_find_encoder_by_name) &&
         CORBELLE_FIND(library, avcodec_free_context) && CORBELLE_FIND(library, avcodec_open2) &&
         CORBELLE_FIND(library, avcodec_receive_packet) &&
         CORBELLE_FIND(library, avcodec_send_frame);
}

#undef CORBELLE_FIND

void AvLibrary::Close() {
  // The codec library last opened goes first: it leans on the other two.
  for (auto it = handles_.rbegin(); it != handles_.rend(); ++it) {
    // Handles never opened are null and skipped. Clearing each one lets the destructor run Close
    // again after a failed Open without closing a library twice.
    if (*it != nullptr) dlclose(*it);
    *it = nullptr;
  }
}

} // namespace corbelle::platform
