#pragma once
// Finds a named resource's bytes inside a Windows executable held in
// memory, through the image's own resource directory (data directory 2 and
// the type / name / language tree behind it).

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "patch/byte_view.h"

// A file whose headers or resource directory cannot be followed: not a
// Windows program, cut short, or damaged. The message says which.
class PeImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::uint32_t kResourceBitmap = 2;
inline constexpr std::uint32_t kResourceData = 10;

struct ResourceBytes {
  std::size_t fileOffset;
  std::size_t size;
};

// Every language's copy of the resource of this type with this name
// (compared without regard to case, as the system looks names up). Raises
// PeImageError for a file that is not a Windows executable, whose
// directory points outside the file, or whose directories share their
// entries.
std::vector<ResourceBytes> FindNamedResource(ByteSpan image, std::uint32_t type, const std::string& name);
