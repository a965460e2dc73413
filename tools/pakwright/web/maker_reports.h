#pragma once
// The reports of a make in the maker page's worker (maker_vocabulary.h),
// each sent to the page the moment it happens, in order.

#include <cstdint>
#include <span>
#include <string_view>

#include "web/maker_vocabulary.h"

struct ReportData {
  std::string_view text;
  std::span<const std::uint8_t> bytes;
  double number = 0;
};

void SendToMakerPage(MakerReport report, const ReportData& data);
