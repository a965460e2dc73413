#include "picture/picture_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "picture/picture_format.h"
#include "picture/stb_image_guards.h"
#include "refusal.h"

namespace {

// The decoder allocates through these. No single block may exceed what the
// picture's declared size needs (16 bytes a pixel: a 16-bit RGBA PNG
// unpacked, with room to grow once) plus room for its tables, so a small
// picture whose compressed data unpacks to gigabytes is refused, not obeyed;
// and all it holds at once stays within kMostDecodingMemory.
constexpr std::size_t kTableRoom = std::size_t{1} << 20;
constexpr std::size_t kBytesPerPixel = 16;
thread_local std::size_t blockLimit = kTableRoom;
thread_local bool blockRefused = false;
thread_local std::size_t decoderHolds = 0;
thread_local bool memoryRefused = false;

// Each block carries its size in front, so that freeing it gives back what
// it counted.
constexpr std::size_t kBlockHeader = 16;
static_assert(kBlockHeader >= sizeof(std::size_t) && kBlockHeader % alignof(std::max_align_t) == 0);

std::size_t& SizeOf(void* block) {
  return *reinterpret_cast<std::size_t*>(static_cast<std::uint8_t*>(block) - kBlockHeader);
}

bool Allowed(std::size_t size, std::size_t given) {
  if (size > blockLimit) {
    blockRefused = true;
    return false;
  }
  if (size - std::min(size, given) > kMostDecodingMemory - std::min(decoderHolds, kMostDecodingMemory)) {
    memoryRefused = true;
    return false;
  }
  return true;
}

// Blocks start zeroed: stb_image 2.27 leaves parts of its JPEG decoder's
// state unset that a damaged file then reads, so the same file could decode
// one way or another with what the memory held before (2.28 clears that
// state itself).
void* LimitedMalloc(std::size_t size) {
  if (!Allowed(size, 0)) return nullptr;
  auto* const base = static_cast<std::uint8_t*>(std::calloc(kBlockHeader + size, 1));
  if (base == nullptr) return nullptr;
  decoderHolds += size;
  void* const block = base + kBlockHeader;
  SizeOf(block) = size;
  return block;
}

void LimitedFree(void* block) {
  if (block == nullptr) return;
  decoderHolds -= std::min(decoderHolds, SizeOf(block));
  std::free(static_cast<std::uint8_t*>(block) - kBlockHeader);
}

void* LimitedRealloc(void* block, std::size_t size) {
  if (block == nullptr) return LimitedMalloc(size);
  const std::size_t given = SizeOf(block);
  if (!Allowed(size, given)) return nullptr;
  auto* const base = static_cast<std::uint8_t*>(std::realloc(static_cast<std::uint8_t*>(block) - kBlockHeader,
                                                             kBlockHeader + size));
  if (base == nullptr) return nullptr;
  decoderHolds = decoderHolds - std::min(decoderHolds, given) + size;
  void* const moved = base + kBlockHeader;
  SizeOf(moved) = size;
  return moved;
}

// A block handed on with the picture no longer counts against the next
// decoding.
void HandOver(void* block) {
  decoderHolds -= std::min(decoderHolds, SizeOf(block));
  SizeOf(block) = 0;
}

}  // namespace

// Debian installs stb under /usr/include, so its own warnings stay out of
// ours. Compiled here rather than linked from libstb: only the five formats
// we take, no file access, and the allocation limit above.
#define STBI_MALLOC(size) LimitedMalloc(size)
#define STBI_REALLOC(block, size) LimitedRealloc(block, size)
#define STBI_FREE(block) LimitedFree(block)
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_TGA
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

// Feeds the decoder through its callbacks so that every read past the last
// byte is seen: left to itself, the decoder fills what is missing with zeros
// and hands back a picture whose end is black.
struct PictureSource {
  ByteSpan file;
  std::size_t at = 0;
  const char* refillBuffer = nullptr;  // the decoder's own buffer: its first read fills it
  bool ranPastEnd = false;
};

int ReadSource(void* user, char* into, int size) {
  auto& source = *static_cast<PictureSource*>(user);
  if (source.refillBuffer == nullptr) source.refillBuffer = into;
  const std::size_t wanted = static_cast<std::size_t>(std::max(size, 0));
  const std::size_t given = std::min(wanted, source.file.size() - source.at);
  // Refilling its buffer the decoder takes what there is; a read of an exact
  // count, or any read with nothing left, wants bytes the file lacks.
  if (given < wanted && (given == 0 || into != source.refillBuffer)) source.ranPastEnd = true;
  std::memcpy(into, source.file.data() + source.at, given);
  source.at += given;
  return static_cast<int>(given);
}

void SkipSource(void* user, int count) {
  auto& source = *static_cast<PictureSource*>(user);
  source.at += std::min(static_cast<std::size_t>(std::max(count, 0)), source.file.size() - source.at);
}

int SourceAtEnd(void* user) {
  const auto& source = *static_cast<PictureSource*>(user);
  return source.at >= source.file.size();
}

stbi_io_callbacks Callbacks() { return {ReadSource, SkipSource, SourceAtEnd}; }

struct ReasonText {
  std::string_view reason;
  const char* says;
};
// The decoder's reasons that its shorthand leaves unclear to a patch maker.
constexpr ReasonText kReasonTexts[] = {
    {"BMP RLE", "run-length compressed BMP pictures are not supported"},
    {"BMP JPEG/PNG", "BMP pictures holding JPEG or PNG data are not supported"},
    {"only 8-bit", "only JPEG pictures of 8 bits per channel are supported"},
    {"no header height", "JPEG pictures that give their height after the pixels are not supported"},
    {"0-pixel image", "it has no pixels"},
    {"0 width", "it has no pixels"},
    {"outofmem", "there is not enough memory to decode it"},
    // The PNG test runs first on every file, and its complaint stays when a
    // later decoder stops without one of its own.
    {"bad png sig", "it is damaged"},
};

std::string SizeText(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

std::string LimitText() {
  return "pakwright takes pictures of at most " + std::to_string(kMaxPictureSide) + " pixels a side and " +
         std::to_string(kMaxPicturePixels) + " in all (8192 x 8192)";
}

std::string FailureOf(ByteSpan file, const std::string& name, const PictureSource& source, const char* reason,
                      const std::string& declaredSize) {
  const std::string format = FormatName(FormatOf(file));
  const std::string_view said = reason ? reason : "";
  if (said == "unknown image type") return name + " is not a picture pakwright reads (PNG, JPEG, BMP, GIF or TGA)";
  if (source.ranPastEnd) {
    return name + " is cut short: its " + format + " data ends at " + OffsetText(file.size()) +
           " before the picture is complete";
  }
  // The decoder's own bound on a side, met before ours can be asked.
  if (said == "too large") return name + " is too large: " + LimitText();
  if (blockRefused) return name + " cannot be decoded: its " + format + " data unpacks to more than " + declaredSize + " needs";
  if (memoryRefused) {
    return name + " is too large to decode: " + declaredSize + " of this kind (" + format +
           ") takes more than the " + std::to_string(kMostDecodingMemory >> 20) +
           " MB pakwright allows for decoding a picture; a smaller one will do";
  }
  const std::string lead = name + " cannot be decoded as a " + format + " picture: ";
  for (const ReasonText& text : kReasonTexts) {
    if (said == text.reason) return lead + text.says;
  }
  return lead + (said.empty() ? std::string("it is damaged") : std::string(said));
}

void CheckSize(std::int64_t width, std::int64_t height, const std::string& name) {
  if (width <= 0 || height <= 0) throw Refusal(name + " has no pixels (" + SizeText(width, height) + ")");
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (width > kMaxPictureSide || height > kMaxPictureSide || pixels > kMaxPicturePixels) {
    throw Refusal(name + " is " + SizeText(width, height) + " pixels, " + std::to_string(pixels) + " in all; " +
                  LimitText());
  }
}

// Lays the decoder's pixels over black, each RGBA pixel becoming three
// bytes in the same block, which the picture then keeps: writing pixel i
// never reaches the bytes of a later pixel.
RgbPicture OverBlack(stbi_uc* rgba, int width, int height) {
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  for (std::size_t i = 0, o = 0; o < size; i += 4, o += 3) {
    const unsigned alpha = rgba[i + 3];
    if (alpha == 255) {  // as the sum gives it, without the work
      std::memmove(rgba + o, rgba + i, 3);
      continue;
    }
    for (std::size_t c = 0; c < 3; ++c) rgba[o + c] = static_cast<std::uint8_t>((rgba[i + c] * alpha + 127) / 255);
  }
  HandOver(rgba);
  return {width, height, PixelBlock(rgba, size, stbi_image_free)};
}

// Refuses a file too small to hold the pixels it declares.
void CheckDensity(ByteSpan file, std::int64_t width, std::int64_t height, const std::string& name) {
  const PictureFormat format = FormatOf(file);
  const std::uint64_t most = MostPixelsIn(format, file.size());
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (pixels <= most) return;
  throw Refusal(name + " is cut short: a " + FormatName(format) + " file of " + std::to_string(file.size()) +
                " bytes holds at most " + std::to_string(most) + " pixels, and it declares " +
                SizeText(width, height) + " (" + std::to_string(pixels) + ")");
}

}  // namespace

RgbPicture DecodePicture(ByteSpan file, const std::string& name) {
  if (file.empty()) throw Refusal(name + " is empty, not a picture");
  if (const auto problem = OversizedHuffmanTable(file)) {
    throw Refusal(name + " cannot be decoded as a JPEG picture: " + *problem);
  }
  const std::optional<Bytes> withoutEmptyData = WithoutEmptyPngData(file);
  const ByteSpan decoded = withoutEmptyData ? ByteSpan(*withoutEmptyData) : file;
  const stbi_io_callbacks callbacks = Callbacks();

  // The size first, from the header alone, so that a hostile header is
  // refused before any pixels are allocated.
  int width = 0;
  int height = 0;
  int channels = 0;
  std::string declaredSize = "its stated size";
  blockLimit = kTableRoom;
  PictureSource header{decoded};
  if (stbi_info_from_callbacks(&callbacks, &header, &width, &height, &channels)) {
    // A top-down BMP tells its height as a negative number here.
    const std::int64_t declaredWidth = std::abs(std::int64_t{width});
    const std::int64_t declaredHeight = std::abs(std::int64_t{height});
    CheckSize(declaredWidth, declaredHeight, name);
    CheckDensity(file, declaredWidth, declaredHeight, name);
    declaredSize = "a " + SizeText(declaredWidth, declaredHeight) + " picture";
    blockLimit = kTableRoom + kBytesPerPixel * static_cast<std::size_t>(declaredWidth * declaredHeight);
  }

  blockRefused = false;
  memoryRefused = false;
  decoderHolds = 0;
  PictureSource source{decoded};
  std::unique_ptr<stbi_uc, void (*)(void*)> rgba(
      stbi_load_from_callbacks(&callbacks, &source, &width, &height, &channels, 4), stbi_image_free);
  if (!rgba || source.ranPastEnd) {
    throw Refusal(FailureOf(file, name, source, rgba ? nullptr : stbi_failure_reason(), declaredSize));
  }
  CheckSize(width, height, name);
  return OverBlack(rgba.release(), width, height);
}
