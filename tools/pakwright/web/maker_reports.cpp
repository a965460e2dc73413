#include "web/maker_reports.h"

// The page's worker gives it (maker_imports.lib.js declares it to the linker).
extern "C" void form_maker_report(std::uint32_t report, const char* text, std::uint32_t textLength,
                                  const std::uint8_t* bytes, std::uint32_t length, double number);

void SendToMakerPage(MakerReport report, const ReportData& data) {
  form_maker_report(static_cast<std::uint32_t>(report), data.text.data(), static_cast<std::uint32_t>(data.text.size()),
                    data.bytes.data(), static_cast<std::uint32_t>(data.bytes.size()), data.number);
}
