/*
 * Gives a CLI11 app its version flag; FORM_VERSION must be a string literal.
 */
#include "console/tool_command_line.h"

std::string VersionText(const std::string& tool) { return tool + " " FORM_VERSION; }

void SetUpToolCommandLine(CLI::App& app, const std::string& tool) {
  app.set_version_flag("--version", VersionText(tool), "shows the version");
  app.allow_windows_style_options(false);
}
