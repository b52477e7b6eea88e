#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <array>
#include <memory>
#include <mutex>
#include <string>

namespace corbelle::platform {

// The codec library (libavcodec with libswresample and libavutil), opened when a codec is first
// asked for rather than linked: it brings some hundred libraries whose loading would cost every
// start of the program, and plain PCM needs none of it. The first Available() opens the three
// and looks up every function the codec streams call; a missing library or function leaves the
// whole library unavailable and nothing of it open.
class AvLibrary {
public:
  // File names of the three libraries, in the order they are opened.
  struct Names {
    std::string avutil, swresample, avcodec;
  };

  // The names of the major versions the program was compiled against: a library of another major
  // version lays its structures out differently.
  static Names Compiled();
  // The library of the program's codec streams, one in the process, opened at its first
  // Available().
  static std::shared_ptr<AvLibrary> Shared();

  // Opens nothing yet.
  explicit AvLibrary(Names names);
  ~AvLibrary();
  AvLibrary(const AvLibrary&) = delete;
  AvLibrary& operator=(const AvLibrary&) = delete;

  // Whether the libraries and all their functions were found; they are looked for at the first
  // call, from whichever thread makes it. The functions below may be called only after a true.
  bool Available();

  // The library's own functions, typed from its headers.
  decltype(&::av_audio_fifo_alloc) av_audio_fifo_alloc = nullptr;
  decltype(&::av_audio_fifo_free) av_audio_fifo_free = nullptr;
  decltype(&::av_audio_fifo_read) av_audio_fifo_read = nullptr;
  decltype(&::av_audio_fifo_size) av_audio_fifo_size = nullptr;
  decltype(&::av_audio_fifo_write) av_audio_fifo_write = nullptr;
  decltype(&::av_channel_layout_copy) av_channel_layout_copy = nullptr;
  decltype(&::av_channel_layout_default) av_channel_layout_default = nullptr;
  decltype(&::av_channel_layout_uninit) av_channel_layout_uninit = nullptr;
  decltype(&::av_dict_free) av_dict_free = nullptr;
  decltype(&::av_dict_set_int) av_dict_set_int = nullptr;
  decltype(&::av_frame_alloc) av_frame_alloc = nullptr;
  decltype(&::av_frame_free) av_frame_free = nullptr;
  decltype(&::av_frame_get_buffer) av_frame_get_buffer = nullptr;
  decltype(&::av_frame_make_writable) av_frame_make_writable = nullptr;
  decltype(&::av_freep) av_freep = nullptr;
  decltype(&::av_samples_alloc) av_samples_alloc = nullptr;
  decltype(&::av_samples_set_silence) av_samples_set_silence = nullptr;

  decltype(&::swr_alloc_set_opts2) swr_alloc_set_opts2 = nullptr;
  decltype(&::swr_convert) swr_convert = nullptr;
  decltype(&::swr_free) swr_free = nullptr;
  decltype(&::swr_get_out_samples) swr_get_out_samples = nullptr;
  decltype(&::swr_init) swr_init = nullptr;

  decltype(&::av_packet_alloc) av_packet_alloc = nullptr;
  decltype(&::av_packet_free) av_packet_free = nullptr;
  decltype(&::av_packet_unref) av_packet_unref = nullptr;
  decltype(&::avcodec_alloc_context3) avcodec_alloc_context3 = nullptr;
  decltype(&::avcodec_find_encoder_by_name) avcodec_find_encoder_by_name = nullptr;
  decltype(&::avcodec_free_context) avcodec_free_context = nullptr;
  decltype(&::avcodec_open2) avcodec_open2 = nullptr;
  decltype(&::avcodec_receive_packet) avcodec_receive_packet = nullptr;
  decltype(&::avcodec_send_frame) avcodec_send_frame = nullptr;

private:
  bool Open();
  bool FindUtil(void* library);
  bool FindResample(void* library);
  bool FindCodec(void* library);
  void Close();

  Names names_;
  std::once_flag opened_;
  bool available_ = false;
  std::array<void*, 3> handles_{};
};

} // namespace corbelle::platform
