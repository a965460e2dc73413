// What the page's worker calls: the one program session of the page
// (program_session.h). Names come in as UTF-8 bytes with their count; a
// file's bytes are written by the worker where WebReceiveBytes says.
#include <cstdint>
#include <string>

#include "window/web/program_session.h"

namespace {

ProgramSession& Session() {
  static ProgramSession session;
  return session;
}

std::string NameOf(const char* bytes, std::uint32_t length) {
  return length == 0 ? std::string() : std::string(bytes, length);
}

}  // namespace

extern "C" {

std::uint8_t* WebReceiveBytes(std::uint32_t size) { return Session().ReceiveBytes(size); }

void WebProgramArrived(const char* name, std::uint32_t length) { Session().ProgramArrived(NameOf(name, length)); }

void WebSideFileArrived(const char* name, std::uint32_t length) { Session().SideFileArrived(NameOf(name, length)); }

void WebTargetArrived(const char* name, std::uint32_t length) { Session().TargetArrived(NameOf(name, length)); }

void WebStartProgram() { Session().Start(); }

// picked: 1 when the page's dialog gave the target that arrived last.
void WebSelectFile(std::int32_t picked) { Session().SelectFile(picked != 0); }

void WebPatch() { Session().Patch(); }

void WebAbout() { Session().About(); }

}  // extern "C"
