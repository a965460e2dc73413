/*
 * Writes 16-bit stereo samples behind a 44-byte WAV header, through one stdio stream held in
 * file_. Open writes a header for zero data bytes, Write appends and counts, and Finish goes back
 * to write the header again with the real count. Until Finish has closed the stream, Discard or
 * the destructor closes it and deletes the partial file if removable_ is set. On failure, methods
 * put the message in error and return false.
 */
#include "wav_file.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "console/utf8_file.h"

namespace {

constexpr uint16_t kPcmFormat = 1;
constexpr uint16_t kChannels = 2;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
// 12 bytes of RIFF and WAVE, 24 of the fmt chunk and 8 that open the data chunk. WriteHeader must
// produce exactly this many, since its second run overwrites the first in place.
constexpr uint32_t kHeaderBytes = 44;
constexpr size_t kWriteBuffer = size_t{1} << 20;
// A RIFF file counts its bytes in 32 bits.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes;

// Shifting out the low byte first gives little-endian output on any host.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// Must be called before anything else can change errno.
std::string Reason() { return std::strerror(errno); }

}  // namespace

WavFile::~WavFile() { Discard(); }

bool WavFile::Open(const std::string& path, uint32_t frameRate, std::string& error) {
  path_ = path;
  frameRate_ = frameRate;
  dataBytes_ = 0;
  if (path == "-") {
    // Streamed: a pipe cannot be rewound, so the header keeps size 0.
    file_ = stdout;
    removable_ = false;
  } else {
    file_ = OpenUtf8(path, "wb");
    if (file_ == nullptr) {
      error = "cannot create '" + path + "': " + Reason();
      return false;
    }
  }
  // Large writes: far fewer system calls per second of audio.
  std::setvbuf(file_, nullptr, _IOFBF, kWriteBuffer);
  if (file_ == stdout) return WriteHeader(error);
  // Only a regular file is ever deleted again (never a device like /dev/null).
  struct stat info {};
  // Decided from the open stream, not the name, and left false if fstat fails, so in doubt the
  // file is kept.
  removable_ = fstat(fileno(file_), &info) == 0 && S_ISREG(info.st_mode);
  return WriteHeader(error);
}

bool WavFile::WriteHeader(std::string& error) {
  uint32_t data = static_cast<uint32_t>(dataBytes_);
  std::vector<uint8_t> header;
  PutTag(header, "RIFF");
  // The RIFF size leaves out its own tag and size field, 8 bytes: with no data it is 36, with one
  // 4-byte frame 40.
  Put32(header, kHeaderBytes - 8 + data);
  PutTag(header, "WAVE");
  PutTag(header, "fmt ");
  Put32(header, 16);
  Put16(header, kPcmFormat);
  Put16(header, kChannels);
  Put32(header, frameRate_);
  Put32(header, frameRate_ * kBlockAlign);
  Put16(header, kBlockAlign);
  Put16(header, kBitsPerSample);
  PutTag(header, "data");
  Put32(header, data);
  if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
    error = "cannot write '" + path_ + "': " + Reason();
    return false;
  }
  return true;
}

bool WavFile::Write(const int16_t* samples, size_t count, std::string& error) {
  size_t bytes = count * sizeof(int16_t);
  // Tested before writing, so a refused block adds nothing. The limit also keeps both sizes in the
  // header within 32 bits.
  if (dataBytes_ + bytes > kMaxDataBytes) {
    error = "'" + path_ + "' would exceed the 4 GiB a WAV file can hold";
    return false;
  }
  size_t written = 0;
  if constexpr (std::endian::native == std::endian::little) {
    written = std::fwrite(samples, sizeof(int16_t), count, file_);
  } else {
    std::vector<uint8_t> le;
    for (size_t i = 0; i < count; ++i) Put16(le, static_cast<uint16_t>(samples[i]));
    written = std::fwrite(le.data(), 2, count, file_);
  }
  if (written != count) {
    error = "cannot write '" + path_ + "': " + Reason();
    return false;
  }
  dataBytes_ += bytes;
  return true;
}

bool WavFile::Finish(std::string& error) {
  // Seeking fails on pipes; their header keeps size 0.
  if (path_ != "-" && std::fseek(file_, 0, SEEK_SET) == 0 && !WriteHeader(error)) return false;
  // Cleared before closing, so that the destructor's Discard neither closes the stream twice nor
  // deletes a finished file.
  std::FILE* file = file_;
  file_ = nullptr;
  // Buffered samples may reach the disk only here, so a full disk can first show up as a failed
  // close.
  if (std::fclose(file) != 0) {
    error = "cannot write '" + path_ + "': " + Reason();
    if (removable_) RemoveUtf8(path_);
    return false;
  }
  return true;
}

// Does nothing once file_ is null, so calling it explicitly and again from the destructor is
// harmless.
void WavFile::Discard() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
  if (removable_) RemoveUtf8(path_);
}
