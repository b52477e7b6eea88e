/*
 * Sets up the fakes behind the take tests: one Add() puts a file into the folder and a tone of the
 * same path into the decoder, so that a take can be both listed and read.
 */
#pragma once

#include "platform/codecs/decoder/FakeSoundDecoder.h"
#include "platform/system/folder/FakeFolder.h"
#include "platform/system/trash/FakeTrash.h"

#include <memory>
#include <string>

namespace corbelle::test {

constexpr const char* kTakes = "/music";
constexpr std::uint32_t kRate = 8000;

// A recordings folder of fakes: each take a tone the decoder reads, of a length in frames.
struct TakeFolder {
  std::shared_ptr<platform::FakeFolder> folder = std::make_shared<platform::FakeFolder>();
  std::shared_ptr<platform::FakeSoundDecoder> decoder =
      std::make_shared<platform::FakeSoundDecoder>();
  std::shared_ptr<platform::FakeTrash> trash = std::make_shared<platform::FakeTrash>();

  std::string Add(const std::string& name, std::int64_t frames, std::time_t modified = 100,
                  std::uint16_t channels = 1) {
    const std::string path = std::string(kTakes) + "/" + name;
    // The size follows the length so that tests can check it: 16000 frames give 1600 bytes; under
    // 10 frames the file is empty.
    folder->Add(path, std::string(static_cast<std::size_t>(frames / 10), 'x'), modified);
    decoder->AddTone(path, {kRate, channels, frames, "fake"}, 100, 0.5);
    return path;
  }
};

} // namespace corbelle::test
