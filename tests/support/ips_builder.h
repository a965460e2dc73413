#pragma once
// Small fixtures built in code: IPS payloads, program images and the
// generated executable that carries them. Header-only, so the drivers of
// the tests under Wine build their payloads with it too.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// PatchPayload bytes: "PATCH", records, "EOF".
class IpsBuilder {
 public:
  using Bytes = std::vector<std::uint8_t>;

  IpsBuilder() { Append({'P', 'A', 'T', 'C', 'H'}); }
  IpsBuilder& Plain(std::uint32_t offset, const Bytes& data) {
    Offset(offset);
    Word(static_cast<std::uint16_t>(data.size()));
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
  }
  IpsBuilder& Plain(std::uint32_t offset, std::string_view text) { return Plain(offset, Bytes(text.begin(), text.end())); }
  IpsBuilder& Run(std::uint32_t offset, std::uint16_t length, std::uint8_t value) {
    Offset(offset);
    Word(0);
    Word(length);
    bytes_.push_back(value);
    return *this;
  }
  IpsBuilder& Raw(std::initializer_list<std::uint8_t> raw) {
    Append(raw);
    return *this;
  }
  Bytes End() const {
    Bytes done = bytes_;
    done.insert(done.end(), {'E', 'O', 'F'});
    return done;
  }
  // Stops anywhere: a payload cut short.
  Bytes Unfinished() const { return bytes_; }

 private:
  void Append(std::initializer_list<std::uint8_t> raw) { bytes_.insert(bytes_.end(), raw); }
  void Offset(std::uint32_t offset) {
    Append({static_cast<std::uint8_t>(offset >> 16), static_cast<std::uint8_t>(offset >> 8),
            static_cast<std::uint8_t>(offset)});
  }
  void Word(std::uint16_t value) {
    Append({static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
  }
  Bytes bytes_;
};

// A program image of the given size (at least 4) with no signature in it,
// ending in the four zero bytes the payload's signature begins with.
inline std::vector<std::uint8_t> ProgramImage(std::size_t size) {
  std::vector<std::uint8_t> image(size, 0);
  for (std::size_t i = 0; i + 4 < size; ++i) image[i] = static_cast<std::uint8_t>('M' + i % 7);
  return image;
}

// The program's image followed by the payload, the way pakwright joins
// them: the image's last four zeros begin the signature.
inline std::vector<std::uint8_t> Executable(const std::vector<std::uint8_t>& image,
                                            const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> joined = image;
  joined.insert(joined.end(), payload.begin(), payload.end());
  return joined;
}

inline std::vector<std::uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }
