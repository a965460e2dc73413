// The format's facts agree with one another and with the bytes as the
// format's description writes them.

#include "patch/ips_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patch/payload.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

TEST(IpsFormat, TheSignatureIsTheZeroPrefixAndTheHeaderAsTheScanComparesIt) {
  Bytes signature(kZeroPrefixSize, 0);
  signature.insert(signature.end(), std::begin(kIpsHeader), std::end(kIpsHeader));
  EXPECT_EQ(signature, Of(std::string("\0\0\0\0PATCH", 9)));
  ASSERT_EQ(signature.size(), kSignatureSize);
  EXPECT_EQ(ScanText(signature.data()), kSignatureText);
  EXPECT_EQ(Bytes(std::begin(kEndMarkerBytes), std::end(kEndMarkerBytes)), Of("EOF"));
  EXPECT_EQ(kTargetReach, 0x100FFFEu) << "one past the last byte a record can write";
}

TEST(IsPlainIps, OnlyAFileThatBeginsWithTheHeader) {
  const struct {
    std::string file;
    bool plain;
  } cases[] = {
      {"PATCHEOF", true},
      {"PATCH", true},
      {"PATC", false},
      {"", false},
      {"PATCX", false},
      {"patch", false},
      {"MZ\x90", false},
      {std::string("\0\0\0\0PATCH", 9), false},  // a patch program's payload is found by the scan
  };
  for (const auto& c : cases) EXPECT_EQ(IsPlainIps(Of(c.file)), c.plain) << c.file;
}
