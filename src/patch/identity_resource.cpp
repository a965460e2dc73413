/*
 * Writes and reads the fixed-size text that tells which file a patch program was made for and what
 * it makes. IdentityResource pads the text with zero bytes. ReadIdentityResource goes the other
 * way in narrowing steps: size, padding, marker, version, the no-identity text, the figures, and
 * last the check. StampedText serves both directions, so figures are accepted only when writing
 * them again gives the same text.
 */
#include "patch/identity_resource.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "patch/crc32.h"

namespace {

constexpr std::string_view kMarker = "form identity ";
// The marker and the version: the first line.
constexpr std::string_view kHeader = "form identity 1\n";
constexpr std::string_view kNoIdentityText = FORM_NO_IDENTITY_TEXT;
// The built-in text must pass the reader's marker and version tests, or a program without an
// identity would count as damaged.
static_assert(kHeader.starts_with(kMarker) && kNoIdentityText.starts_with(kHeader));
static_assert(kNoIdentityText.size() < kIdentityResourceSize);

constexpr std::string_view kMadeFor = "made for: ";
constexpr std::string_view kMakes = "makes: ";
constexpr std::string_view kCheck = "check: ";
constexpr std::string_view kBytes = " bytes, CRC-32 ";
// The longest text, with sizes of 20 digits, leaves the last byte zero.
static_assert(kHeader.size() + kMadeFor.size() + kMakes.size() + 2 * (20 + kBytes.size() + 8 + 1) + kCheck.size() +
                  8 + 1 < kIdentityResourceSize);

std::string Line(std::string_view label, const ContentIdentity& identity) {
  return std::string(label) + ContentIdentityText(identity) + "\n";
}

std::string StampedText(const PatchIdentity& identity) {
  const std::string lines = std::string(kHeader) + Line(kMadeFor, identity.original) + Line(kMakes, identity.modified);
  const std::uint32_t check = Crc32(std::span(reinterpret_cast<const std::uint8_t*>(lines.data()), lines.size()));
  return lines + std::string(kCheck) + Crc32Text(check) + "\n";
}

template <typename Number>
bool TakeNumber(std::string_view& text, Number& number, int base) {
  // from_chars skips no spaces and takes no "0x", and a number too large for its type is an error.
  // text moves on only after success.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
  if (error != std::errc()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

// Reads "LABEL<size> bytes, CRC-32 <crc>\n" off the front of text.
std::optional<ContentIdentity> TakeLine(std::string_view& text, std::string_view label) {
  if (!text.starts_with(label)) return std::nullopt;
  text.remove_prefix(label.size());
  ContentIdentity identity;
  if (!TakeNumber(text, identity.size, 10) || !text.starts_with(kBytes)) return std::nullopt;
  text.remove_prefix(kBytes.size());
  if (!TakeNumber(text, identity.crc32, 16) || !text.starts_with('\n')) return std::nullopt;
  text.remove_prefix(1);
  return identity;
}

IdentityReading Damaged(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

Bytes IdentityResource(const std::optional<PatchIdentity>& identity) {
  const std::string text = identity ? StampedText(*identity) : std::string(kNoIdentityText);
  // Zero-filled first, so the bytes behind the text are already the padding the reader demands.
  Bytes resource(kIdentityResourceSize, 0);
  std::copy(text.begin(), text.end(), resource.begin());
  return resource;
}

IdentityReading ReadIdentityResource(ByteSpan resource) {
  if (resource.size() != kIdentityResourceSize) {
    return Damaged("it has " + std::to_string(resource.size()) + " bytes, not " +
                   std::to_string(kIdentityResourceSize));
  }
  // Without a zero byte textEnd is the end, the padding test has nothing to look at, and the whole
  // resource is text.
  const auto textEnd = std::find(resource.begin(), resource.end(), std::uint8_t{0});
  if (!std::all_of(textEnd, resource.end(), [](std::uint8_t byte) { return byte == 0; })) {
    return Damaged("bytes stand behind its text");
  }
  const std::string_view text(reinterpret_cast<const char*>(resource.data()),
                              static_cast<std::size_t>(textEnd - resource.begin()));
  if (!text.starts_with(kMarker)) return Damaged("it does not begin with \"form identity\"");
  // For a first line "form identity 2" the marker takes 14 characters and the line break stands at
  // 15, so version is the one character "2".
  if (!text.starts_with(kHeader)) {
    // The rest of the first line, or of the text when it has no other.
    const std::string_view version = text.substr(kMarker.size(), text.find('\n', kMarker.size()) - kMarker.size());
    return Damaged("its version, \"" + std::string(version) + "\", is unknown");
  }
  // Both fields stay empty, since having no identity is not damage. This comes before the figures
  // because the text shares their header.
  if (text == kNoIdentityText) return {};

  std::string_view rest = text.substr(kHeader.size());
  const auto original = TakeLine(rest, kMadeFor);
  // rest is already past the first line here, so the calls must keep the order of the lines. An
  // empty original leaves modified empty too, and one test covers both.
  const auto modified = original ? TakeLine(rest, kMakes) : std::nullopt;
  if (!modified) return Damaged("its figures cannot be read");
  const PatchIdentity identity{*original, *modified};
  // Written back it must give the same bytes: the check holds, and nothing
  // is written otherwise than pakwright writes it.
  if (StampedText(identity) != text) return Damaged("its check does not hold");
  return {identity, std::nullopt};
}
