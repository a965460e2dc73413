#pragma once
// The window operations the program asks of the page while it runs in the
// page's worker (page_vocabulary.h), each sent the moment it happens, in
// order.

#include <cstdint>
#include <span>
#include <string_view>

#include "window/web/page_vocabulary.h"

// What an operation carries; its row says which parts it uses. The
// program's texts are 8-bit; file names among them came from the page as
// UTF-8 and go back unchanged.
struct OperationData {
  std::string_view text;
  std::span<const std::uint8_t> bytes;
  double number = 0;
};

void SendToPage(WindowOperation operation, const OperationData& data);
