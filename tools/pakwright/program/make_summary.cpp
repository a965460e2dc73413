/*
 * Turns a finished make into its report lines. The request decides which side files get a line and
 * the result fills in their details, so both must come from the same run.
 */
#include "program/make_summary.h"

#include "count_text.h"
#include "ips/program_identity.h"

std::vector<std::string> MadeSummary(const MakeRequest& request, const MadePatchProgram& made) {
  const OutputNames& out = request.out;
  std::vector<std::string> lines;
  lines.push_back(out.program + ": " + CountText(made.records, "record") + ", created " + request.date);
  if (made.identity) lines.push_back(out.program + ": " + IdentityLine({made.identity, std::nullopt}));
  if (request.music) {
    lines.push_back(out.music + ": the music, \"" + made.songTitle + "\", " + CountText(made.songChannels, "channel"));
  }
  if (request.text) {
    std::string changes;
    // The first change brings the opening parenthesis, closed below only if there was one: "a" and
    // "b" give " (a, b)", no changes give nothing.
    for (const std::string& change : made.textChanges) changes += (changes.empty() ? " (" : ", ") + change;
    lines.push_back(out.text + ": the information text" + (changes.empty() ? "" : changes + ")"));
  }
  if (request.page) lines.push_back(out.page + ": the page that runs it in a browser");
  return lines;
}
