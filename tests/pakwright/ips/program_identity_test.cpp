// The identity a patch program carries, as inspect shows it: the two files,
// a damaged resource named as such, and nothing for a program or a patch
// without one.

#include "ips/program_identity.h"

#include <gtest/gtest.h>

#include "ips/patch_inspection.h"
#include "ips_builder.h"
#include "pe_fixture.h"
#include "program/program_stamp.h"

namespace {

const PatchIdentity kIdentity{{300000, 0x1A2B3C4D}, {340500, 0x0000BEEF}};
const Bytes kIps = IpsBuilder().Plain(0x10, "AB").End();

// A patch program of the fixture, its identity resource holding resource.
Bytes ProgramWith(const std::optional<Bytes>& resource) {
  const PeFixture fixture = MakePeFixture({.identity = resource.has_value()});
  Bytes program = StampPatchProgram(fixture.bytes, "form.exe", kIps, "fix.ips", "09/21/2016 6:16:11", std::nullopt).bytes;
  if (resource) std::copy(resource->begin(), resource->end(), program.begin() + static_cast<std::ptrdiff_t>(fixture.identityAt));
  return program;
}

}  // namespace

TEST(ProgramIdentity, InspectShowsItAfterTheDate) {
  Bytes damaged = IdentityResource(kIdentity);
  damaged[20] = 'X';
  const struct {
    const char* name;
    Bytes file;
    const char* line;  // after the creation date; "" for none
  } cases[] = {
      {"stamped", ProgramWith(IdentityResource(kIdentity)),
       "made for: 300000 bytes, CRC-32 1A2B3C4D; makes: 340500 bytes, CRC-32 0000BEEF\n"},
      {"damaged", ProgramWith(damaged), "identity: damaged (its figures cannot be read); the program checks no file\n"},
      {"as built", ProgramWith(IdentityResource(std::nullopt)), ""},
      {"a form.exe without the resource", ProgramWith(std::nullopt), ""},
  };
  for (const auto& c : cases) {
    const std::string report = InspectPatchProgram(c.file, "fix.exe").report;
    const std::string date = "creation date: 09/21/2016 6:16:11\n";
    const std::size_t after = report.find(date) + date.size();
    EXPECT_EQ(report.substr(after, report.find("number") - after), c.line) << c.name;
  }
  // A plain IPS patch carries no resources.
  EXPECT_EQ(IdentityOfProgram(kIps).identity, std::nullopt);
  EXPECT_EQ(IdentityOfProgram(kIps).damage, std::nullopt);
  EXPECT_EQ(IdentityLine({}), "");
}
