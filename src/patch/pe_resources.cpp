/*
 * Parses a PE image far enough to turn loaded addresses into file offsets, then walks the resource
 * tree with that. FindNamedResource builds a PeImage, whose constructor checks the headers and
 * collects the sections, and goes down three levels: type by number, name by text, then each
 * language. Entries reads one directory at a time and charges its count to a shared EntryBudget.
 * Tree offsets are relative to the start of the resource directory, while the data behind a leaf
 * is given by address. Damage raises PeImageError; an image without resources gives an empty list.
 */
#include "patch/pe_resources.h"

#include <cctype>

namespace {

constexpr std::size_t kPeOffsetAt = 0x3C;
constexpr std::size_t kCoffHeaderSize = 20;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::size_t kResourceDirectoryIndex = 2;
constexpr std::uint32_t kHighBit = 0x80000000u;

struct Section {
  std::uint32_t virtualAddress;
  std::uint32_t virtualSize;
  std::uint32_t rawSize;
  std::uint32_t rawOffset;
};

class PeImage {
 public:
  explicit PeImage(ByteSpan image) : image_(image) {
    if (ReadLittle(image, 0, 2) != 0x5A4Du) throw PeImageError("not a Windows executable (no \"MZ\" header)");
    const std::size_t pe = Need(ReadLittle(image, kPeOffsetAt, 4));
    if (ReadLittle(image, pe, 4) != 0x4550u) throw PeImageError("not a Windows executable (no \"PE\" header)");
    const std::size_t coff = pe + 4;
    const std::size_t sections = Need(ReadLittle(image, coff + 2, 2));
    const std::size_t optionalSize = Need(ReadLittle(image, coff + 16, 2));
    const std::size_t optional = coff + kCoffHeaderSize;
    const auto magic = Need(ReadLittle(image, optional, 2));
    std::size_t countAt = 0;
    if (magic == kPe32Magic) {
      countAt = 92;
    } else if (magic == kPe32PlusMagic) {
      countAt = 108;
    } else {
      throw PeImageError("not a Windows executable (unknown optional header)");
    }
    const std::size_t directories = Need(ReadLittle(image, optional + countAt, 4));
    // Both the declared count and the optional header's size must cover entry 2: for PE32 that
    // takes 92 + 4 + 24 = 120 bytes. Otherwise the address stays 0 and HasResources says no.
    if (directories > kResourceDirectoryIndex && countAt + 4 + 8 * (kResourceDirectoryIndex + 1) <= optionalSize) {
      const std::size_t entry = optional + countAt + 4 + 8 * kResourceDirectoryIndex;
      resourceRva_ = Need(ReadLittle(image, entry, 4));
      resourceSize_ = Need(ReadLittle(image, entry + 4, 4));
    }
    // The section table follows the optional header at its declared size, not at a fixed distance.
    const std::size_t table = optional + optionalSize;
    for (std::size_t i = 0; i < sections; ++i) {
      const std::size_t at = table + i * kSectionHeaderSize;
      sections_.push_back({Need(ReadLittle(image, at + 12, 4)), Need(ReadLittle(image, at + 8, 4)),
                           Need(ReadLittle(image, at + 16, 4)), Need(ReadLittle(image, at + 20, 4))});
    }
  }

  bool HasResources() const { return resourceRva_ != 0 && resourceSize_ != 0; }
  std::uint32_t ResourceRva() const { return resourceRva_; }

  // The file offset of size bytes at an address of the loaded image.
  std::size_t FileOffset(std::uint64_t rva, std::uint64_t size) const {
    for (const Section& section : sections_) {
      // Measured against rawSize, since bytes past it have no place in the file. With a section at
      // 0x1000 stored at 0x400, address 0x1010 gives 0x410. The 64-bit sums cannot wrap.
      if (rva >= section.virtualAddress && rva - section.virtualAddress + size <= section.rawSize) {
        const std::uint64_t at = section.rawOffset + (rva - section.virtualAddress);
        // A section header may claim more than the file holds, so the end is checked too.
        if (at + size <= image_.size()) return static_cast<std::size_t>(at);
      }
    }
    throw PeImageError("the resource directory points outside the file");
  }

  std::uint32_t Word(std::uint64_t rva, std::size_t width) const {
    return Need(ReadLittle(image_, FileOffset(rva, width), width));
  }

 private:
  static std::uint32_t Need(std::optional<std::uint32_t> value) {
    if (!value) throw PeImageError("not a Windows executable (headers cut short)");
    return *value;
  }

  ByteSpan image_;
  std::uint32_t resourceRva_ = 0;
  std::uint32_t resourceSize_ = 0;
  std::vector<Section> sections_;
};

struct DirectoryEntry {
  std::uint32_t name;    // high bit: offset of a counted UTF-16 name
  std::uint32_t target;  // high bit: offset of a subdirectory
};

// Every entry of a sound tree stands in bytes of its own inside the file,
// so the walk never reads more entries than the file could hold. A tree
// whose directories share entries could make it read them over and over
// (a few kilobytes are enough for billions), so it is refused instead.
class EntryBudget {
 public:
  explicit EntryBudget(ByteSpan image) : left_(image.size() / kEntrySize) {}

  void Take(std::size_t count) {
    // Compared before subtracting, or the unsigned rest would wrap. A 4096-byte file allows 512
    // entries over the whole walk.
    if (count > left_) throw PeImageError("the resource directory is damaged (its directories share entries)");
    left_ -= count;
  }

  static constexpr std::size_t kEntrySize = 8;

 private:
  std::size_t left_;
};

std::vector<DirectoryEntry> Entries(const PeImage& pe, std::uint32_t directory, EntryBudget& budget) {
  const std::uint64_t at = std::uint64_t{pe.ResourceRva()} + directory;
  // Named entries are counted at 12 and numbered ones at 14; they stand in one run behind the
  // 16-byte header.
  const std::size_t count = pe.Word(at + 12, 2) + pe.Word(at + 14, 2);
  budget.Take(count);
  std::vector<DirectoryEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t entry = at + 16 + EntryBudget::kEntrySize * i;
    entries.push_back({pe.Word(entry, 4), pe.Word(entry + 4, 4)});
  }
  return entries;
}

bool NameIs(const PeImage& pe, const DirectoryEntry& entry, const std::string& name) {
  if ((entry.name & kHighBit) == 0) return false;
  const std::uint64_t at = std::uint64_t{pe.ResourceRva()} + (entry.name & ~kHighBit);
  if (pe.Word(at, 2) != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const std::uint32_t unit = pe.Word(at + 2 + 2 * i, 2);
    // Units above 0x7F are turned down before toupper sees them, so case is folded for ASCII
    // names.
    if (unit > 0x7F || std::toupper(static_cast<int>(unit)) != std::toupper(static_cast<unsigned char>(name[i]))) {
      return false;
    }
  }
  return true;
}

std::uint32_t Subdirectory(const DirectoryEntry& entry) {
  // Type and name entries must lead to another directory; a leaf here means the tree cannot be
  // followed.
  if ((entry.target & kHighBit) == 0) throw PeImageError("the resource directory is damaged");
  return entry.target & ~kHighBit;
}

}  // namespace

std::vector<ResourceBytes> FindNamedResource(ByteSpan image, std::uint32_t type, const std::string& name) {
  const PeImage pe(image);
  std::vector<ResourceBytes> found;
  if (!pe.HasResources()) return found;
  EntryBudget budget(image);
  for (const DirectoryEntry& typeEntry : Entries(pe, 0, budget)) {
    if ((typeEntry.name & kHighBit) != 0 || typeEntry.name != type) continue;
    for (const DirectoryEntry& nameEntry : Entries(pe, Subdirectory(typeEntry), budget)) {
      if (!NameIs(pe, nameEntry, name)) continue;
      for (const DirectoryEntry& language : Entries(pe, Subdirectory(nameEntry), budget)) {
        // At the third level it is the other way round: the target must be a data entry.
        if ((language.target & kHighBit) != 0) throw PeImageError("the resource directory is damaged");
        // The data entry is found by its offset within the directory, but its first word is an
        // address in the loaded image, which FileOffset must translate.
        const std::uint64_t data = std::uint64_t{pe.ResourceRva()} + language.target;
        const std::uint32_t rva = pe.Word(data, 4);
        const std::uint32_t size = pe.Word(data + 4, 4);
        found.push_back({pe.FileOffset(rva, size), size});
      }
    }
  }
  return found;
}
