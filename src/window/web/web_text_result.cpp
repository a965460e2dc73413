/*
 * Holds one text at a time: KeepTextForPage replaces it, so a pointer taken earlier from
 * WebTextData goes stale.
 */
#include "window/web/web_text_result.h"

#include <cstdint>
#include <utility>

namespace {

std::string kept_text;

}  // namespace

void KeepTextForPage(std::string text) { kept_text = std::move(text); }

extern "C" {

const char* WebTextData() { return kept_text.data(); }

std::uint32_t WebTextLength() { return static_cast<std::uint32_t>(kept_text.size()); }

}  // extern "C"
