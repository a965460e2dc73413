/*
 * Stamps small fixture programs with a fixed patch and compares the result with the offsets the
 * fixture reports. The expected layout is the image with date and pixels overwritten in place,
 * then as many zeros as it lacks of four at its end, then the patch up to its "EOF". FindSignature
 * must find the payload at those four zeros, which ties the padding to how the payload is located.
 * The refusals cover a broken patch, an unfit image and anything that would put a second signature
 * into the program. Each test builds its own fixture, so they can run in any order.
 */
#include "program/program_stamp.h"

#include <gtest/gtest.h>

#include "patch/date_resource.h"
#include "patch/payload.h"
#include "pe_fixture.h"
#include "picture/picture.h"
#include "refusal_of.h"

namespace {

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A run of four 0xFF at 0x10, marked by its size of zero, then two plain bytes at 0x010203: 5 + 8
// + 7 + 3 = 23 bytes. The length is given because of the zeros inside. "EOF" is a literal of its
// own, as its E would otherwise be read as part of the hex escape before it.
const Bytes kIps = Of(std::string("PATCH\x00\x00\x10\x00\x00\x00\x04\xFF\x01\x02\x03\x00\x02\xAA\xBB" "EOF", 23));

}  // namespace

TEST(StampPatchProgram, ImageStampedPaddedAndFollowedByThePayload) {
  const PeFixture program = MakePeFixture();
  const Bytes pixels = PicturePixels(MakeBmp(318, 224, 24, 0, 1), "art.bmp");
  const StampedProgram made =
      StampPatchProgram(program.bytes, "form.exe", kIps, "fix.ips", "12/31/1999 23:59:59", pixels);
  EXPECT_EQ(made.records, 2u);
  EXPECT_TRUE(made.warnings.empty());

  // Image (its tail is not zero, so four zeros follow), then the patch.
  ASSERT_EQ(made.bytes.size(), program.bytes.size() + 4 + kIps.size());
  EXPECT_EQ(Bytes(made.bytes.end() - static_cast<std::ptrdiff_t>(kIps.size()) - 4, made.bytes.end() - static_cast<std::ptrdiff_t>(kIps.size())),
            Bytes(4, 0));
  EXPECT_EQ(Bytes(made.bytes.end() - static_cast<std::ptrdiff_t>(kIps.size()), made.bytes.end()), kIps);
  // The signature begins with the zeros and not with "PATCH", so it is found exactly where the
  // image ended.
  EXPECT_EQ(FindSignature(made.bytes), program.bytes.size());

  // The date and the pixels are stamped in place; the bitmap header and
  // every other byte of the image stay as they were.
  const Bytes date = DateResource("12/31/1999 23:59:59");
  EXPECT_TRUE(std::equal(date.begin(), date.end(), made.bytes.begin() + static_cast<std::ptrdiff_t>(program.dateAt)));
  // The resource begins with the bitmap's info header, and the pixels follow it.
  const auto pixelsAt = made.bytes.begin() + static_cast<std::ptrdiff_t>(program.pictureAt + kInfoHeaderSize);
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), pixelsAt));
  std::size_t changed = 0;
  for (std::size_t i = 0; i < program.bytes.size(); ++i) changed += made.bytes[i] != program.bytes[i];
  // An upper bound and not an exact count, since a stamped byte may equal the one it replaces.
  EXPECT_LE(changed, date.size() + pixels.size());
  EXPECT_TRUE(std::equal(program.bytes.begin() + static_cast<std::ptrdiff_t>(program.pictureAt),
                         program.bytes.begin() + static_cast<std::ptrdiff_t>(program.pictureAt + kInfoHeaderSize),
                         made.bytes.begin() + static_cast<std::ptrdiff_t>(program.pictureAt)));
}

TEST(StampPatchProgram, PadsOnlyWhatTheImageLacksOfFourZeros) {
  for (std::size_t zeros : {0u, 1u, 3u, 4u, 6u}) {
    PeFixtureOptions options;
    // A byte that is not zero ends the image proper, so exactly the zeros added next count towards
    // the four.
    options.tail = {0x11};
    options.tail.insert(options.tail.end(), zeros, 0);
    const PeFixture program = MakePeFixture(options);
    const StampedProgram made =
        StampPatchProgram(program.bytes, "form.exe", kIps, "fix.ips", "09/21/2016 6:16:11", std::nullopt);
    // One zero at the end gets three more; four or six get none.
    EXPECT_EQ(made.bytes.size(), program.bytes.size() + (zeros >= 4 ? 0 : 4 - zeros) + kIps.size()) << zeros;
    // With six zeros the signature starts at the third, because its four zeros stand directly
    // before "PATCH".
    EXPECT_EQ(FindSignature(made.bytes), made.bytes.size() - kIps.size() - 4) << zeros;
  }
}

TEST(StampPatchProgram, BytesAfterTheEndMarkerAreDroppedWithAWarning) {
  Bytes ips = kIps;
  ips.insert(ips.end(), {0x00, 0x10, 0x00});  // a truncation size
  const PeFixture program = MakePeFixture();
  const StampedProgram made =
      StampPatchProgram(program.bytes, "form.exe", ips, "fix.ips", "09/21/2016 6:16:11", std::nullopt);
  ASSERT_EQ(made.warnings.size(), 1u);
  // Offset 23 is the length of kIps, the first byte after its marker.
  EXPECT_EQ(made.warnings[0],
            "fix.ips: 3 bytes after the \"EOF\" marker at offset 23 (0x17) are dropped (the program never reads them)");
  EXPECT_EQ(Bytes(made.bytes.end() - static_cast<std::ptrdiff_t>(kIps.size()), made.bytes.end()), kIps);
}

TEST(StampPatchProgram, RefusesWhatWouldNotWork) {
  const PeFixture program = MakePeFixture();
  Bytes signed_ = program.bytes;
  const Bytes signature = {0, 0, 0, 0, 'P', 'A', 'T', 'C', 'H'};
  // Offset 0x100 lies inside the image, so this signature would come before the payload's own.
  std::copy(signature.begin(), signature.end(), signed_.begin() + 0x100);
  PeFixtureOptions noDate;
  noDate.dateName = "SOMETHING_ELSE";
  PeFixtureOptions wideDate;
  wideDate.dateSize = 40;
  PeFixtureOptions otherPicture;
  otherPicture.width = 320;
  // Pixels that hold the signature themselves.
  Bytes signedPixels(kPicturePixelSize, 0x33);
  // The pixels have the right size, so only their content can be refused: stamped in, they would
  // put a signature inside the image.
  std::copy(signature.begin(), signature.end(), signedPixels.begin() + 500);

  const struct {
    const char* name;
    Bytes program;
    Bytes ips;
    // Without a value the image keeps its picture. The case of another shape gives pixels of the
    // right size, so that the refusal concerns the resource and not them.
    std::optional<Bytes> pixels;
    std::string says;
  } cases[] = {
      {"broken patch", program.bytes, Of(std::string("PATCH\x00\x00\x01", 8)), std::nullopt,
       "fix.ips: record 1 at offset 5 (0x5) is cut short"},
      {"program already signed", signed_, kIps, std::nullopt,
       "form.exe: it already holds the payload signature at offset 256 (0x100)"},
      {"no date resource", MakePeFixture(noDate).bytes, kIps, std::nullopt,
       "form.exe: the program has no FORM_CREATION_DATE resource"},
      {"date resource of another size", MakePeFixture(wideDate).bytes, kIps, std::nullopt,
       "form.exe: the program's FORM_CREATION_DATE resource has 40 bytes, not 32"},
      {"picture resource of another shape", MakePeFixture(otherPicture).bytes, kIps, Bytes(kPicturePixelSize, 1),
       "FORM1_IMAGESHOW1_BRUSH_BMP resource is 320 x 224, 24 bits per pixel"},
      {"picture holding the signature", program.bytes, kIps, signedPixels,
       "the picture's pixels hold the payload signature"},
      {"not a Windows program", Bytes(100, 7), kIps, std::nullopt, "form.exe: not a Windows executable"},
  };
  for (const auto& c : cases) {
    const std::string refusal =
        RefusalOf([&] { StampPatchProgram(c.program, "form.exe", c.ips, "fix.ips", "09/21/2016 6:16:11", c.pixels); });
    // The whole refusal is printed on failure, which shows whether another check spoke first.
    EXPECT_NE(refusal.find(c.says), std::string::npos) << c.name << ": " << refusal;
  }
}
