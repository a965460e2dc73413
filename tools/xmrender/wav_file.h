#pragma once
// A 16-bit stereo PCM WAV file written block by block, a megabyte at a time
// for far fewer system calls per second of audio; the header's sizes are
// written again when the file is finished, where the output can be
// rewritten (not a stream: there they stay 0).

#include <cstdint>
#include <string>
#include <vector>

#include "files/temporary_file.h"

class WavFile {
 public:
  // Writes the header, its sizes 0 for now, to out; name is the file's in
  // messages.
  WavFile(PartWriter& out, const std::string& name, bool rewritable, uint32_t frameRate);
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // Appends interleaved left/right samples. Refuses (Refusal) more than a
  // WAV file can hold.
  void Write(const int16_t* samples, size_t count);
  // Writes the samples held back, then the final sizes into the header.
  void Finish();

 private:
  std::vector<uint8_t> Header() const;
  void Flush();

  PartWriter& out_;
  std::string name_;
  bool rewritable_;
  uint32_t frameRate_;
  uint64_t dataBytes_ = 0;
  std::vector<uint8_t> held_;  // written, not yet handed to out_
};
