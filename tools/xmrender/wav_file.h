#pragma once
// A 16-bit stereo PCM WAV file written block by block; the header's sizes
// are filled in when the file is finished.

#include <cstdint>
#include <cstdio>
#include <string>

class WavFile {
 public:
  WavFile() = default;
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;
  ~WavFile();

  // Creates the file with a provisional header. False with `error` set when
  // it cannot be created.
  bool Open(const std::string& path, uint32_t frameRate, std::string& error);
  // Appends interleaved left/right samples.
  bool Write(const int16_t* samples, size_t count, std::string& error);
  // Writes the final sizes and closes the file.
  bool Finish(std::string& error);
  // Closes and deletes an unfinished file.
  void Discard();

 private:
  bool WriteHeader(std::string& error);

  std::FILE* file_ = nullptr;
  std::string path_;
  uint32_t frameRate_ = 0;
  uint64_t dataBytes_ = 0;
  bool removable_ = false;
};
