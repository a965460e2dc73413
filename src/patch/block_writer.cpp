#include "patch/block_writer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kWriteBlock = 1024 * 1024;

}  // namespace

BlockWriter::BlockWriter(FileRoutines& files, FileHandle target, std::uint64_t volume)
    : files_(files),
      target_(target),
      size_(static_cast<std::size_t>(std::clamp<std::uint64_t>(volume, 1, kWriteBlock))) {}

void BlockWriter::Copy(std::uint64_t position, const std::uint8_t* bytes, std::uint64_t count) {
  MoveTo(position);
  if (filled_ == 0 && asideCount_ == 0) {
    // Nothing gathered: whole blocks go out from where the bytes lie, the
    // same writes as through the block; the rest waits aside for what may
    // follow on.
    for (; count > size_; count -= size_, bytes += size_) {
      aside_ = bytes;
      asideCount_ = size_;
      Flush();
    }
    aside_ = bytes;
    asideCount_ = static_cast<std::size_t>(count);
    return;
  }
  TakeAside();
  Put(count, [&](std::uint8_t* to, std::size_t done, std::size_t step) { std::memcpy(to, bytes + done, step); });
}

void BlockWriter::Fill(std::uint64_t position, std::uint8_t value, std::uint64_t count) {
  MoveTo(position);
  TakeAside();
  Put(count, [&](std::uint8_t* to, std::size_t, std::size_t step) { std::memset(to, value, step); });
}

void BlockWriter::Flush() {
  const std::uint8_t* const bytes = asideCount_ > 0 ? aside_ : block_.get();
  const std::size_t count = asideCount_ > 0 ? asideCount_ : filled_;
  if (count == 0) return;
  files_.Seek(target_, start_);
  files_.Write(target_, bytes, count);
  start_ += count;
  filled_ = 0;
  asideCount_ = 0;
}

void BlockWriter::MoveTo(std::uint64_t position) {
  if (start_ + filled_ + asideCount_ == position) return;
  Flush();
  start_ = position;
}

std::uint8_t* BlockWriter::Block() {
  if (!block_) block_.reset(new std::uint8_t[size_]);
  return block_.get();
}

void BlockWriter::TakeAside() {
  if (asideCount_ == 0) return;
  std::memcpy(Block(), aside_, asideCount_);
  filled_ = asideCount_;
  asideCount_ = 0;
}

template <class Bytes>
void BlockWriter::Put(std::uint64_t count, Bytes bytes) {
  for (std::uint64_t done = 0; done < count;) {
    if (filled_ == size_) Flush();
    const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, size_ - filled_));
    bytes(Block() + filled_, static_cast<std::size_t>(done), step);
    filled_ += step;
    done += step;
  }
}
