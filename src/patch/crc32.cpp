#include "patch/crc32.h"

#include <array>
#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define FORM_CRC32_FOLDING 1
#endif

namespace {

// The polynomial with its bits in reading order (x^0 first).
constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320;

constexpr std::size_t kSlices = 16;
using Tables = std::array<std::array<std::uint32_t, 256>, kSlices>;

// Table 0 moves the register on by one byte; table k by a byte followed by
// k zero bytes, so sixteen look-ups take sixteen bytes at once.
Tables MakeTables() {
  Tables tables{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t value = byte;
    for (int bit = 0; bit < 8; ++bit) value = (value >> 1) ^ ((value & 1) ? kReflectedPolynomial : 0);
    tables[0][byte] = value;
  }
  for (std::size_t slice = 1; slice < kSlices; ++slice) {
    for (std::size_t byte = 0; byte < 256; ++byte) {
      const std::uint32_t previous = tables[slice - 1][byte];
      tables[slice][byte] = (previous >> 8) ^ tables[0][previous & 0xFF];
    }
  }
  return tables;
}

// Made once, on first use, rather than carried in the program: they are
// 16 KiB, and the page carries the program in base64.
const Tables& TheTables() {
  static const Tables tables = MakeTables();
  return tables;
}

std::uint32_t LittleWord(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

// The register after the bytes, without the inversions at either end.
std::uint32_t TableUpdate(std::uint32_t state, const std::uint8_t* bytes, std::size_t count) {
  const Tables& t = TheTables();
  for (; count >= kSlices; count -= kSlices, bytes += kSlices) {
    const std::uint32_t a = LittleWord(bytes) ^ state;
    const std::uint32_t b = LittleWord(bytes + 4);
    const std::uint32_t c = LittleWord(bytes + 8);
    const std::uint32_t d = LittleWord(bytes + 12);
    state = t[15][a & 0xFF] ^ t[14][a >> 8 & 0xFF] ^ t[13][a >> 16 & 0xFF] ^ t[12][a >> 24] ^
            t[11][b & 0xFF] ^ t[10][b >> 8 & 0xFF] ^ t[9][b >> 16 & 0xFF] ^ t[8][b >> 24] ^
            t[7][c & 0xFF] ^ t[6][c >> 8 & 0xFF] ^ t[5][c >> 16 & 0xFF] ^ t[4][c >> 24] ^
            t[3][d & 0xFF] ^ t[2][d >> 8 & 0xFF] ^ t[1][d >> 16 & 0xFF] ^ t[0][d >> 24];
  }
  for (; count > 0; --count, ++bytes) state = (state >> 8) ^ t[0][(state ^ *bytes) & 0xFF];
  return state;
}

#ifdef FORM_CRC32_FOLDING

// Folding (Intel, "Fast CRC Computation for Generic Polynomials Using
// PCLMULQDQ"): a 16-byte lane is carried some bits ahead by multiplying its
// two halves, without carries, by powers of x reduced by the polynomial, and
// added to the lane that stands there. What is left at the end, 16 bytes,
// leaves the register as every byte folded into it would; the tables take
// it and the last few bytes.

// The polynomial as powers of x, x^32 included (x^32 + x^26 + ... + 1).
constexpr std::uint64_t kPolynomial = 0x104C11DB7;

// The reflected x^n mod P, shifted as the multiplication of reflected
// halves needs it.
constexpr std::uint64_t FoldingPower(unsigned n) {
  std::uint64_t power = 1;
  for (unsigned i = 0; i < n; ++i) {
    power <<= 1;
    if (power >> 32 & 1) power ^= kPolynomial;
  }
  std::uint64_t reflected = 0;
  for (unsigned bit = 0; bit < 32; ++bit) reflected |= (power >> bit & 1) << (31 - bit);
  return reflected << 1;
}
static_assert(FoldingPower(4 * 128 + 32) == 0x154442BD4 && FoldingPower(4 * 128 - 32) == 0x1C6E41596,
              "the powers Intel's paper gives for folding 64 bytes ahead");

// The powers that carry a lane's low and high half some bits ahead.
struct FoldingPowers {
  std::uint64_t low;
  std::uint64_t high;
};

constexpr FoldingPowers AheadBy(unsigned bits) { return {FoldingPower(bits + 32), FoldingPower(bits - 32)}; }

constexpr FoldingPowers kAhead16Bytes = AheadBy(16 * 8);
constexpr FoldingPowers kAhead32Bytes = AheadBy(32 * 8);
constexpr FoldingPowers kAhead64Bytes = AheadBy(64 * 8);
constexpr std::size_t kWideRegisters = 8;
constexpr std::size_t kWideStep = kWideRegisters * 32;
constexpr FoldingPowers kAheadWideStep = AheadBy(kWideStep * 8);

__attribute__((target("sse2"))) inline __m128i Vector(FoldingPowers powers) {
  return _mm_set_epi64x(static_cast<long long>(powers.high), static_cast<long long>(powers.low));
}

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i lane, __m128i powers, __m128i there) {
  const __m128i low = _mm_clmulepi64_si128(lane, powers, 0x00);
  const __m128i high = _mm_clmulepi64_si128(lane, powers, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), there);
}

__attribute__((target("sse2"))) inline __m128i Load(const std::uint8_t* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// The last 16-byte lane folded on over whole lanes, then the tables.
__attribute__((target("pclmul,sse2"))) std::uint32_t FinishFolding(__m128i folded, const std::uint8_t* bytes,
                                                                   std::size_t count) {
  const __m128i ahead16 = Vector(kAhead16Bytes);
  for (; count >= 16; count -= 16, bytes += 16) folded = Fold(folded, ahead16, Load(bytes));
  std::uint8_t rest[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), folded);
  return TableUpdate(TableUpdate(0, rest, sizeof rest), bytes, count);
}

// Four lanes, 64 bytes a step; count >= 64. The register enters as the
// first four bytes changed by it.
__attribute__((target("pclmul,sse2"))) std::uint32_t FoldedUpdate(std::uint32_t state, const std::uint8_t* bytes,
                                                                  std::size_t count) {
  const __m128i ahead64 = Vector(kAhead64Bytes);
  const __m128i ahead16 = Vector(kAhead16Bytes);
  __m128i lane0 = _mm_xor_si128(Load(bytes), _mm_cvtsi32_si128(static_cast<int>(state)));
  __m128i lane1 = Load(bytes + 16);
  __m128i lane2 = Load(bytes + 32);
  __m128i lane3 = Load(bytes + 48);
  for (bytes += 64, count -= 64; count >= 64; bytes += 64, count -= 64) {
    lane0 = Fold(lane0, ahead64, Load(bytes));
    lane1 = Fold(lane1, ahead64, Load(bytes + 16));
    lane2 = Fold(lane2, ahead64, Load(bytes + 32));
    lane3 = Fold(lane3, ahead64, Load(bytes + 48));
  }
  const __m128i folded = Fold(Fold(Fold(lane0, ahead16, lane1), ahead16, lane2), ahead16, lane3);
  return FinishFolding(folded, bytes, count);
}

// Where 32-byte registers multiply two lanes at once: sixteen lanes, 256
// bytes a step, about twice as fast again; count >= 256.
__attribute__((target("vpclmulqdq,avx2,pclmul"))) inline __m256i Fold(__m256i lanes, __m256i powers,
                                                                      __m256i there) {
  const __m256i low = _mm256_clmulepi64_epi128(lanes, powers, 0x00);
  const __m256i high = _mm256_clmulepi64_epi128(lanes, powers, 0x11);
  return _mm256_xor_si256(_mm256_xor_si256(low, high), there);
}

__attribute__((target("avx2"))) inline __m256i Load256(const std::uint8_t* bytes) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}

__attribute__((target("vpclmulqdq,avx2,pclmul"))) std::uint32_t WideFoldedUpdate(std::uint32_t state,
                                                                                 const std::uint8_t* bytes,
                                                                                 std::size_t count) {
  const __m256i aheadStep = _mm256_broadcastsi128_si256(Vector(kAheadWideStep));
  const __m256i ahead32 = _mm256_broadcastsi128_si256(Vector(kAhead32Bytes));
  __m256i lanes[kWideRegisters];
  for (std::size_t i = 0; i < kWideRegisters; ++i) lanes[i] = Load256(bytes + 32 * i);
  lanes[0] = _mm256_xor_si256(lanes[0], _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(state))));
  for (bytes += kWideStep, count -= kWideStep; count >= kWideStep; bytes += kWideStep, count -= kWideStep) {
    for (std::size_t i = 0; i < kWideRegisters; ++i) lanes[i] = Fold(lanes[i], aheadStep, Load256(bytes + 32 * i));
  }
  __m256i folded = lanes[0];
  for (std::size_t i = 1; i < kWideRegisters; ++i) folded = Fold(folded, ahead32, lanes[i]);
  const __m128i last =
      Fold(_mm256_castsi256_si128(folded), Vector(kAhead16Bytes), _mm256_extracti128_si256(folded, 1));
  return FinishFolding(last, bytes, count);
}

// Below this the tables are about as quick as setting the folding up.
constexpr std::size_t kFoldingFrom = 512;

#endif

Crc32Method QuickestMethod() {
#ifdef FORM_CRC32_FOLDING
  static const Crc32Method quickest = Crc32MethodAvailable(Crc32Method::WideFolding) ? Crc32Method::WideFolding
                                      : Crc32MethodAvailable(Crc32Method::Folding)   ? Crc32Method::Folding
                                                                                     : Crc32Method::Tables;
  return quickest;
#else
  return Crc32Method::Tables;
#endif
}

}  // namespace

bool Crc32MethodAvailable(Crc32Method method) {
  switch (method) {
    case Crc32Method::Tables: return true;
#ifdef FORM_CRC32_FOLDING
    case Crc32Method::Folding: return __builtin_cpu_supports("pclmul");
    case Crc32Method::WideFolding: return __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2");
#else
    case Crc32Method::Folding:
    case Crc32Method::WideFolding: return false;
#endif
  }
  return false;
}

std::uint32_t Crc32By(Crc32Method method, std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  const std::uint32_t state = ~crc;
#ifdef FORM_CRC32_FOLDING
  if (bytes.size() >= kFoldingFrom) {
    switch (method) {
      case Crc32Method::WideFolding: return ~WideFoldedUpdate(state, bytes.data(), bytes.size());
      case Crc32Method::Folding: return ~FoldedUpdate(state, bytes.data(), bytes.size());
      case Crc32Method::Tables: break;
    }
  }
#endif
  (void)method;
  return ~TableUpdate(state, bytes.data(), bytes.size());
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  return Crc32By(QuickestMethod(), bytes, crc);
}
