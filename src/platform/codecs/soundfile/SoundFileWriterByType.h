/*
 * Keeps one writer per sound file type and passes the SoundFileWriter calls on to the active one.
 * Open picks that writer by the setup's type, and the later calls go to it until another Open
 * picks again. Before a first successful pick the queries give empty answers and Close gives kOk,
 * while Write reports kWriteError.
 */
#pragma once

#include "platform/codecs/soundfile/SoundFileWriter.h"

#include <map>
#include <memory>

namespace corbelle::platform {

// One writer for every type, handing each file to the writer of its type; a type with none is
// refused as not possible.
class SoundFileWriterByType final : public SoundFileWriter {
public:
  // Adding a type again replaces its writer. One writer may serve several types, since the map
  // shares ownership.
  void Add(SoundFileType type, std::shared_ptr<SoundFileWriter> writer) {
    writers_[type] = std::move(writer);
  }

  Status Open(std::unique_ptr<File> file, const SoundFileSetup& setup) override {
    // Closes the previous file first: once active_ points to another writer, nothing here could
    // reach the old one to end its stream.
    Close();
    const auto it = writers_.find(setup.type);
    // The file is still owned by this call here, so a refusal destroys it.
    if (it == writers_.end()) return kNotPossible;
    active_ = it->second;
    return active_->Open(std::move(file), setup);
  }
  Status Write(const std::int16_t* frames, std::int64_t count) override {
    return active_ ? active_->Write(frames, count) : kWriteError;
  }
  Status Write(const std::int32_t* frames, std::int64_t count) override {
    return active_ ? active_->Write(frames, count) : kWriteError;
  }
  Status Write(const float* frames, std::int64_t count) override {
    return active_ ? active_->Write(frames, count) : kWriteError;
  }
  void AddMarker(const Marker& marker) override {
    if (active_) active_->AddMarker(marker);
  }
  void SetDate(const std::string& date) override {
    if (active_) active_->SetDate(date);
  }
  std::uint64_t Bytes() const override { return active_ ? active_->Bytes() : 0; }
  std::int64_t FramesHeldAtMost() const override {
    return active_ ? active_->FramesHeldAtMost() : 0;
  }
  std::optional<std::int64_t> FramesHeld() const override {
    return active_ ? active_->FramesHeld() : std::nullopt;
  }
  Status Close() override { return active_ ? active_->Close() : kOk; }
  bool IsOpen() const override { return active_ && active_->IsOpen(); }
  std::string Error() const override { return active_ ? active_->Error() : std::string(); }

private:
  std::map<SoundFileType, std::shared_ptr<SoundFileWriter>> writers_;
  // Stays set after Close, so Bytes and Error can still be asked about the file just closed.
  std::shared_ptr<SoundFileWriter> active_;
};

} // namespace corbelle::platform
