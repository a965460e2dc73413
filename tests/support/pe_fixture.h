#pragma once
// A small Windows executable built in code: headers, one ".rsrc" section
// with the picture and creation-date resources (and, when asked for, the
// identity resource as form.exe is built with it), and a few bytes of tail.

#include <cstdint>
#include <string>
#include <vector>

#include "patch/byte_view.h"
#include "patch/resource_names.h"

struct PeFixture {
  Bytes bytes;
  std::size_t pictureAt = 0;  // file offset of the bitmap resource
  std::size_t dateAt = 0;     // file offset of the date resource
  std::size_t identityAt = 0; // file offset of the identity resource, if any
};

struct PeFixtureOptions {
  int width = 318;
  int height = 224;
  int bitsPerPixel = 24;
  std::size_t dateSize = 32;
  std::string pictureName = "FORM1_IMAGESHOW1_BRUSH_BMP";
  std::string dateName = "FORM_CREATION_DATE";
  // The identity resource beside the date, as built: "no identity".
  bool identity = false;
  std::size_t identitySize = kIdentityResourceSize;
  std::string identityName = "FORM_FILE_IDENTITY";
  Bytes tail = {0x11, 0x22};  // what follows the section: not zero
};

inline void Put(Bytes& bytes, std::size_t at, std::size_t width, std::uint32_t value) {
  if (bytes.size() < at + width) bytes.resize(at + width);
  PutLittle(bytes, at, width, value);
}

inline PeFixture MakePeFixture(const PeFixtureOptions& options = {}) {
  constexpr std::uint32_t kRsrcRva = 0x1000;
  constexpr std::size_t kRsrcFileAt = 0x200;
  constexpr std::size_t kOptional = 0x58;
  constexpr std::size_t kOptionalSize = 224;

  // The resource tree: root -> type -> name -> language -> data.
  Bytes rsrc;
  auto directory = [&](std::size_t at, int named, int ids) {
    Put(rsrc, at + 12, 2, static_cast<std::uint32_t>(named));
    Put(rsrc, at + 14, 2, static_cast<std::uint32_t>(ids));
  };
  auto entry = [&](std::size_t at, std::uint32_t name, std::uint32_t target) {
    Put(rsrc, at, 4, name);
    Put(rsrc, at + 4, 4, target);
  };
  const std::uint32_t kDir = 0x80000000u;
  directory(0, 0, 2);
  entry(16, 2, kDir | 32);
  entry(24, 10, kDir | 56);
  directory(32, 1, 0);
  entry(48, kDir | 160, kDir | 80);
  directory(56, 1, 0);
  entry(72, kDir | 214, kDir | 104);
  directory(80, 0, 1);
  entry(96, 1033, 128);
  directory(104, 0, 1);
  entry(120, 1033, 144);
  auto name = [&](std::size_t at, const std::string& text) {
    Put(rsrc, at, 2, static_cast<std::uint32_t>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) Put(rsrc, at + 2 + 2 * i, 2, static_cast<unsigned char>(text[i]));
  };
  name(160, options.pictureName);
  name(214, options.dateName);

  const std::size_t pictureAt = 256;
  const std::size_t rowSize = (static_cast<std::size_t>(options.width) * options.bitsPerPixel / 8 + 3) / 4 * 4;
  const std::size_t pictureSize = 40 + rowSize * static_cast<std::size_t>(options.height);
  Put(rsrc, pictureAt, 4, 40);
  Put(rsrc, pictureAt + 4, 4, static_cast<std::uint32_t>(options.width));
  Put(rsrc, pictureAt + 8, 4, static_cast<std::uint32_t>(options.height));
  Put(rsrc, pictureAt + 12, 2, 1);
  Put(rsrc, pictureAt + 14, 2, static_cast<std::uint32_t>(options.bitsPerPixel));
  Put(rsrc, pictureAt + 36, 4, 0);
  rsrc.resize(pictureAt + pictureSize);
  for (std::size_t i = 40; i < pictureSize; ++i) rsrc[pictureAt + i] = static_cast<std::uint8_t>(0x80 + i % 61);
  const std::size_t dateAt = (pictureAt + pictureSize + 7) / 8 * 8;
  const std::string date = "09/21/2016 6:16:11   ";
  Put(rsrc, dateAt + options.dateSize - 1, 1, 0);
  for (std::size_t i = 0; i < date.size() && i < options.dateSize; ++i) rsrc[dateAt + i] = static_cast<std::uint8_t>(date[i]);

  // The identity gets a raw-data type directory of its own, behind the
  // date, that lists both names in order; the root's entry is pointed at it.
  std::size_t identityAt = 0;
  if (options.identity) {
    const std::size_t typeAt = (dateAt + options.dateSize + 7) / 8 * 8;
    const std::size_t languageAt = typeAt + 32;
    const std::size_t dataEntryAt = languageAt + 24;
    const std::size_t nameAt = dataEntryAt + 16;
    identityAt = (nameAt + 2 + 2 * options.identityName.size() + 7) / 8 * 8;
    directory(typeAt, 2, 0);
    entry(typeAt + 16, kDir | 214, kDir | 104);
    entry(typeAt + 24, kDir | static_cast<std::uint32_t>(nameAt), kDir | static_cast<std::uint32_t>(languageAt));
    directory(languageAt, 0, 1);
    entry(languageAt + 16, 1033, static_cast<std::uint32_t>(dataEntryAt));
    name(nameAt, options.identityName);
    Put(rsrc, dataEntryAt, 4, kRsrcRva + static_cast<std::uint32_t>(identityAt));
    Put(rsrc, dataEntryAt + 4, 4, static_cast<std::uint32_t>(options.identitySize));
    const std::string asBuilt = FORM_NO_IDENTITY_TEXT;
    Put(rsrc, identityAt + options.identitySize - 1, 1, 0);
    for (std::size_t i = 0; i < asBuilt.size() && i < options.identitySize; ++i) {
      rsrc[identityAt + i] = static_cast<std::uint8_t>(asBuilt[i]);
    }
    entry(24, 10, kDir | static_cast<std::uint32_t>(typeAt));
  }

  Put(rsrc, 128, 4, kRsrcRva + static_cast<std::uint32_t>(pictureAt));
  Put(rsrc, 132, 4, static_cast<std::uint32_t>(pictureSize));
  Put(rsrc, 144, 4, kRsrcRva + static_cast<std::uint32_t>(dateAt));
  Put(rsrc, 148, 4, static_cast<std::uint32_t>(options.dateSize));
  rsrc.resize((rsrc.size() + 0x1FF) / 0x200 * 0x200, 0);

  Bytes pe(kRsrcFileAt, 0);
  pe[0] = 'M';
  pe[1] = 'Z';
  Put(pe, 0x3C, 4, 0x40);
  Put(pe, 0x40, 4, 0x4550);  // "PE\0\0"
  Put(pe, 0x44, 2, 0x14C);
  Put(pe, 0x46, 2, 1);  // one section
  Put(pe, 0x54, 2, kOptionalSize);
  Put(pe, kOptional, 2, 0x10B);
  Put(pe, kOptional + 92, 4, 16);
  Put(pe, kOptional + 96 + 2 * 8, 4, kRsrcRva);
  Put(pe, kOptional + 96 + 2 * 8 + 4, 4, static_cast<std::uint32_t>(rsrc.size()));
  const std::size_t section = kOptional + kOptionalSize;
  for (std::size_t i = 0; i < 5; ++i) pe[section + i] = static_cast<std::uint8_t>(".rsrc"[i]);
  Put(pe, section + 8, 4, static_cast<std::uint32_t>(rsrc.size()));
  Put(pe, section + 12, 4, kRsrcRva);
  Put(pe, section + 16, 4, static_cast<std::uint32_t>(rsrc.size()));
  Put(pe, section + 20, 4, kRsrcFileAt);
  pe.insert(pe.end(), rsrc.begin(), rsrc.end());
  pe.insert(pe.end(), options.tail.begin(), options.tail.end());
  return {pe, kRsrcFileAt + pictureAt, kRsrcFileAt + dateAt, identityAt ? kRsrcFileAt + identityAt : 0};
}

// A BMP file: 14-byte file header, 40-byte info header, rows.
inline Bytes MakeBmp(int width, int height, int bitsPerPixel, std::uint32_t compression = 0, std::uint8_t shade = 7) {
  const std::size_t rowSize = (static_cast<std::size_t>(width) * bitsPerPixel / 8 + 3) / 4 * 4;
  const std::size_t rows = static_cast<std::size_t>(height < 0 ? -height : height);
  Bytes bmp(54 + rowSize * rows, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  PutLittle(bmp, 2, 4, static_cast<std::uint32_t>(bmp.size()));
  PutLittle(bmp, 10, 4, 54);
  PutLittle(bmp, 14, 4, 40);
  PutLittle(bmp, 18, 4, static_cast<std::uint32_t>(width));
  PutLittle(bmp, 22, 4, static_cast<std::uint32_t>(height));
  PutLittle(bmp, 26, 2, 1);
  PutLittle(bmp, 28, 2, static_cast<std::uint32_t>(bitsPerPixel));
  PutLittle(bmp, 30, 4, compression);
  // Row r (in file order) is filled with shade + r.
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t i = 0; i < rowSize; ++i) bmp[54 + r * rowSize + i] = static_cast<std::uint8_t>(shade + r);
  return bmp;
}
