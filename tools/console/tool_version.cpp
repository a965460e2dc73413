/*
 * Registers a version flag whose text is built when the flag is added.
 */
#include "console/tool_version.h"

std::string VersionText(const std::string& tool) { return tool + " " FORM_VERSION; }

void AddVersionFlag(CLI::App& app, const std::string& tool) {
  app.set_version_flag("--version", VersionText(tool), "shows the version");
}
