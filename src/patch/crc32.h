#pragma once
// CRC-32 as ZIP, PNG and gzip compute it (the reflected polynomial
// 0xEDB88320, the register started and ended inverted), so a user can check
// a figure the program shows with any common tool. Every build gets the same
// value from the same code; where the processor multiplies without carries
// (PCLMULQDQ, looked for at run time) long runs of bytes are folded with it,
// elsewhere tables take 16 bytes a step.

#include <cstdint>
#include <span>

// The CRC-32 of bytes following those whose CRC-32 is crc: 0 for the first
// piece, then each result for the piece after it. Takes the quickest
// method this processor has.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

// How the CRC is worked out: tables everywhere, folding on x86 processors
// that multiply without carries, in 16-byte registers or in 32-byte ones.
enum class Crc32Method { Tables, Folding, WideFolding };
bool Crc32MethodAvailable(Crc32Method method);
// Crc32 by one method, which must be available; bytes too few for folding
// go to the tables. For the tests, which hold every method to the others.
std::uint32_t Crc32By(Crc32Method method, std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);
