// usage: form_wine_driver CASE FORM.EXE WORK-FOLDER [SMALL-DISK-FOLDER]
// Runs one end-to-end case in WORK-FOLDER\CASE, and on the small file
// system mounted at SMALL-DISK-FOLDER for the cases that need one; exit
// code 0 when it passed.
#include <cstdio>

#include "driver.h"
#include "scenarios.h"

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5 || Scenarios().count(argv[1]) == 0) {
    std::fprintf(stderr, "usage: form_wine_driver CASE FORM.EXE WORK-FOLDER [SMALL-DISK-FOLDER]\ncases:");
    for (const auto& [name, run] : Scenarios()) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  try {
    Args args{argv[2], JoinPath(WindowsPath(argv[3]), argv[1]), argc == 5 ? WindowsPath(argv[4]) : ""};
    MakeEmptyFolder(args.folder);
    Scenarios().at(argv[1])(args);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "FAIL %s: %s\n", argv[1], failure.what());
    return 1;
  }
  std::printf("PASS %s\n", argv[1]);
  return 0;
}
