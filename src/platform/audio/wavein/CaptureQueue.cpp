/*
 * Moves captured frames into the owner's buffers in the order they arrive: Deliver first empties
 * the backlog into the queue, then fills buffers directly, then keeps the rest. The owner's and
 * the stream's calls meet under mutex_; the public methods lock it and the private helpers expect
 * it held, as it is not recursive. The backlog holds whole frames, and framesTaken_ plus the
 * backlog gives the place at which a loss is recorded. Frames are taken only after Start, and no
 * longer after a failure or Close.
 */
#include "platform/audio/wavein/CaptureQueue.h"

#include <algorithm>
#include <cstring>

namespace corbelle::platform {

// A frame size of 0 becomes 1, as it is a divisor further down. At 48000 frames a second of 4
// bytes the limit is 48000 * 4 * 10 = 1920000 bytes.
CaptureQueue::CaptureQueue(Owner owner, std::uint32_t frameBytes, std::uint32_t rate)
    : owner_(std::move(owner)), frameBytes_(std::max<std::uint32_t>(frameBytes, 1)),
      backlogLimit_(std::size_t{rate} * frameBytes_ * kBacklogSeconds) {}

void CaptureQueue::Add(WaveInHeader& header) {
  std::lock_guard lock(mutex_);
  header.bytesRecorded = 0;
  header.flags = (header.flags & ~WaveIn::kDone) | WaveIn::kInQueue;
  queue_.push_back(&header);
  TakeBacklog();
}

void CaptureQueue::Start() {
  std::lock_guard lock(mutex_);
  running_ = true;
}

void CaptureQueue::Stop() {
  std::lock_guard lock(mutex_);
  running_ = false;
  // Before the clear, so that waiting frames still reach the queued buffers; what finds no room is
  // dropped. Buffers not yet touched stay queued.
  TakeBacklog();
  backlog_.clear();
  if (!queue_.empty() && queue_.front()->bytesRecorded > 0) HandBackFront();
}

void CaptureQueue::Reset() {
  std::lock_guard lock(mutex_);
  running_ = false;
  backlog_.clear();
  while (!queue_.empty())
    HandBackFront();
}

void CaptureQueue::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  running_ = false;
  queue_.clear();
  backlog_.clear();
}

void CaptureQueue::EndBuffer() {
  std::lock_guard lock(mutex_);
  if (!queue_.empty()) HandBackFront();
}

bool CaptureQueue::Empty() const {
  std::lock_guard lock(mutex_);
  return queue_.empty();
}

bool CaptureQueue::HasFailed() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

std::size_t CaptureQueue::Queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

WaveInHeader* CaptureQueue::Front() const {
  std::lock_guard lock(mutex_);
  return queue_.empty() ? nullptr : queue_.front();
}

std::uint64_t CaptureQueue::FramesLost() const {
  std::lock_guard lock(mutex_);
  std::uint64_t total = 0;
  for (const FrameLoss& loss : losses_)
    total += loss.frames;
  return total;
}

std::vector<FrameLoss> CaptureQueue::Losses() const {
  std::lock_guard lock(mutex_);
  return losses_;
}

void CaptureQueue::Deliver(std::span<const std::byte> frames) {
  std::lock_guard lock(mutex_);
  if (!Taking()) return;
  // A stream hands over whole frames; a stray tail byte would shift every later sample.
  const std::size_t whole = frames.size() / frameBytes_ * frameBytes_;
  TakeBacklog();
  std::size_t taken = 0;
  // A backlog still waiting holds older frames, so the new ones go behind it instead of into a
  // buffer.
  if (backlog_.empty()) taken = Fill(frames.data(), whole);
  Keep(frames.data() + taken, whole - taken);
}

void CaptureQueue::Lost(std::uint64_t frames) {
  std::lock_guard lock(mutex_);
  if (Taking() && frames > 0) AddLoss(frames);
}

void CaptureQueue::Failed(const std::string& reason) {
  {
    std::lock_guard lock(mutex_);
    if (failed_ || closed_) return;
    failed_ = true;
    // The owner hears of it once, or it would wait for buffers that never come back.
    owner_.windows->PostMessage(owner_.window, WaveIn::kMessageFailed, owner_.self, 0);
  }
  // Called without the lock, so that the callback may call into this queue.
  if (owner_.onFailure) owner_.onFailure(reason);
}

std::uint64_t CaptureQueue::FramesWanted() const {
  std::lock_guard lock(mutex_);
  std::size_t room = backlogLimit_ - std::min(backlogLimit_, backlog_.size());
  for (const WaveInHeader* header : queue_)
    room += header->bufferLength - header->bytesRecorded;
  return room / frameBytes_;
}

std::size_t CaptureQueue::Fill(const std::byte* data, std::size_t bytes) {
  std::size_t taken = 0;
  while (taken < bytes && !queue_.empty()) {
    WaveInHeader& front = *queue_.front();
    const std::size_t room = (front.bufferLength - front.bytesRecorded) / frameBytes_ * frameBytes_;
    const std::size_t count = std::min(room, bytes - taken);
    std::memcpy(front.data + front.bytesRecorded, data + taken, count);
    front.bytesRecorded += static_cast<std::uint32_t>(count);
    taken += count;
    framesTaken_ += count / frameBytes_;
    // Full means that no further whole frame fits: with 10 bytes and 4 a frame, 8 are used and 8 +
    // 4 > 10 sends it back. A buffer shorter than one frame goes back empty, which keeps the loop
    // moving.
    if (front.bytesRecorded + frameBytes_ > front.bufferLength) HandBackFront();
  }
  return taken;
}

void CaptureQueue::TakeBacklog() {
  while (!backlog_.empty() && !queue_.empty()) {
    WaveInHeader& front = *queue_.front();
    const std::size_t room = (front.bufferLength - front.bytesRecorded) / frameBytes_ * frameBytes_;
    const std::size_t count = std::min(room, backlog_.size());
    std::copy_n(backlog_.begin(), count, front.data + front.bytesRecorded);
    backlog_.erase(backlog_.begin(), backlog_.begin() + static_cast<std::ptrdiff_t>(count));
    front.bytesRecorded += static_cast<std::uint32_t>(count);
    framesTaken_ += count / frameBytes_;
    if (front.bytesRecorded + frameBytes_ > front.bufferLength) HandBackFront();
    // Only a buffer too short for one frame takes nothing, and it has already gone back.
    if (count == 0) break;
  }
}

void CaptureQueue::Keep(const std::byte* data, std::size_t bytes) {
  const std::size_t room = backlogLimit_ - std::min(backlogLimit_, backlog_.size());
  const std::size_t kept = std::min(room, bytes) / frameBytes_ * frameBytes_;
  backlog_.insert(backlog_.end(), data, data + kept);
  // The frames kept wait for a buffer; the place of a loss counts them as taken.
  if (bytes > kept) AddLoss((bytes - kept) / frameBytes_);
}

// With 1000 frames taken and 400 bytes of 4-byte frames waiting, the loss sits at 1100. Further
// losses with no frame kept in between add to the same entry, so a backlog that stays full does
// not grow the list.
void CaptureQueue::AddLoss(std::uint64_t frames) {
  const std::uint64_t at = framesTaken_ + backlog_.size() / frameBytes_;
  if (!losses_.empty() && losses_.back().atFrame == at)
    losses_.back().frames += frames;
  else
    losses_.push_back({at, frames});
}

void CaptureQueue::HandBackFront() {
  WaveInHeader& header = *queue_.front();
  queue_.pop_front();
  HandBack(header);
}

void CaptureQueue::HandBack(WaveInHeader& header) {
  // The flags change before the post, so that the receiver finds the buffer done. The message
  // carries only its address, so the header must live until the message is handled.
  header.flags = (header.flags & ~WaveIn::kInQueue) | WaveIn::kDone;
  owner_.windows->PostMessage(owner_.window, WaveIn::kMessageData, owner_.self,
                              reinterpret_cast<std::intptr_t>(&header));
}

} // namespace corbelle::platform
