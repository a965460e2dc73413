#pragma once
// What tells one file from another for a patch program: its size and its
// CRC-32. A patch program that carries them for the file it was made for
// and the file it makes can tell the right file from a wrong one, and from
// one already patched, before it writes a byte.

#include <cstdint>
#include <string>

#include "patch/byte_view.h"
#include "patch/file_routines.h"

struct ContentIdentity {
  // 64 bits: a target may be far larger than the patch reaches.
  std::uint64_t size = 0;
  std::uint32_t crc32 = 0;
  friend bool operator==(const ContentIdentity&, const ContentIdentity&) = default;
};

// The two files a patch goes between.
struct PatchIdentity {
  ContentIdentity original;  // the file it was made for
  ContentIdentity modified;  // the file it makes of it
  friend bool operator==(const PatchIdentity&, const PatchIdentity&) = default;
};

// "1234 bytes, CRC-32 CBF43926": the size in decimal, the CRC in eight
// upper-case hex digits, as any common tool shows it.
std::string ContentIdentityText(const ContentIdentity& identity);

// A CRC-32 in eight upper-case hex digits.
std::string Crc32Text(std::uint32_t crc);

// The identity of bytes held in memory.
ContentIdentity IdentityOfBytes(ByteSpan bytes);

// Reads an open file once from its start, in large blocks, through the
// file routines; a failing read raises FileError as every read does.
ContentIdentity ReadContentIdentity(FileRoutines& files, FileHandle file);
