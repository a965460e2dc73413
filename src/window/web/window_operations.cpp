#include "window/web/page_events.h"

extern "C" {

// Given by the page's worker script; a no-op in every other instance.
__attribute__((import_module("env"), import_name("form_page_event"))) void FormPageEvent(
    const char* event, std::uint32_t eventLength, const std::uint8_t* bytes, std::uint32_t length, double number);

}  // extern "C"

void SendToPage(std::string_view event, std::span<const std::uint8_t> bytes, double number) {
  FormPageEvent(event.data(), static_cast<std::uint32_t>(event.size()), bytes.data(),
                static_cast<std::uint32_t>(bytes.size()), number);
}

void SendTextToPage(std::string_view event, std::string_view text) {
  SendToPage(event, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void SendNumberToPage(std::string_view event, double number) { SendToPage(event, {}, number); }
