// What the page's worker calls: the one program session of the page
// (program_session.h). Every event of the page goes through one entry, by
// its number in page_vocabulary.h; a file that comes with it is written
// beforehand where WebReceiveBytes says.
#include <cstdint>
#include <string>

#include "window/web/page_vocabulary.h"
#include "window/web/program_session.h"

namespace {

ProgramSession& Session() {
  static ProgramSession session;
  return session;
}

}  // namespace

extern "C" {

std::uint8_t* WebReceiveBytes(std::uint32_t size) { return Session().ReceiveBytes(size); }

// fileName: the UTF-8 name of the file received for the event, with its
// count of bytes. 0 for a number that is no event.
int WebHandlePageEvent(std::uint32_t event, const char* fileName, std::uint32_t nameLength, std::int32_t number) {
  if (event >= static_cast<std::uint32_t>(PageEvent::Count)) return 0;
  Session().Handle(static_cast<PageEvent>(event), nameLength == 0 ? std::string() : std::string(fileName, nameLength),
                   number);
  return 1;
}

}  // extern "C"
