/*
 * Binds --layout to the caller's variable, which keeps its default when the option is absent and
 * must outlive the parse.
 */
#include "layout_option.h"

#include <map>
#include <string>

// The option is returned so that a command can tie it to others, as make does with --original.
CLI::Option* AddLayoutOption(CLI::App& command, DiffLayout& layout) {
  static const std::map<std::string, DiffLayout> kLayouts = {{"layered", DiffLayout::kLayered},
                                                              {"disjoint", DiffLayout::kDisjoint}};
  return command
      .add_option("--layout", layout,
                  "layered (the default): run records laid under the others where that is smaller; "
                  "disjoint: no record writes over another, for appliers that need that")
      ->transform(CLI::CheckedTransformer(kLayouts, CLI::ignore_case))
      ->type_name("layered|disjoint")
      ->option_text("layered|disjoint");
}
