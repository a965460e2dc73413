#include "window/web/window_operations.h"

extern "C" {

// Given by the page's worker script; a no-op in every other instance.
__attribute__((import_module("env"), import_name("form_window_operation"))) void FormWindowOperation(
    std::uint32_t operation, const char* text, std::uint32_t textLength, const std::uint8_t* bytes,
    std::uint32_t length, double number);

}  // extern "C"

void SendToPage(WindowOperation operation, const OperationData& data) {
  FormWindowOperation(static_cast<std::uint32_t>(operation), data.text.data(),
                      static_cast<std::uint32_t>(data.text.size()), data.bytes.data(),
                      static_cast<std::uint32_t>(data.bytes.size()), data.number);
}
