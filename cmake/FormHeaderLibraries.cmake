# Debian's header-only libraries that the tools use: stb_image and
# stb_image_resize (libstb-dev), and CLI11 (libcli11-dev), as the targets
# stb_headers and cli11_headers. Both live in /usr/include, which a cross
# build must not search, since it holds the host's C library headers: there
# each library's own folder is copied into the build tree and searched alone.
# Emscripten's toolchain leaves the host's system folders out of every
# search, so the folder is named too.
find_path(STB_INCLUDE_DIR stb/stb_image.h REQUIRED PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
find_path(CLI11_INCLUDE_DIR CLI/CLI.hpp REQUIRED PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
set(stb_dir ${STB_INCLUDE_DIR})
set(cli11_dir ${CLI11_INCLUDE_DIR})
if(CMAKE_CROSSCOMPILING)
  set(stb_dir ${CMAKE_BINARY_DIR}/host-headers/stb-only)
  set(cli11_dir ${CMAKE_BINARY_DIR}/host-headers/cli11-only)
  file(COPY ${STB_INCLUDE_DIR}/stb DESTINATION ${stb_dir})
  file(COPY ${CLI11_INCLUDE_DIR}/CLI DESTINATION ${cli11_dir})
endif()
# Used as headers: stb's implementations are compiled in our own sources,
# with our settings.
add_library(stb_headers INTERFACE)
target_include_directories(stb_headers SYSTEM INTERFACE ${stb_dir})
add_library(cli11_headers INTERFACE)
target_include_directories(cli11_headers SYSTEM INTERFACE ${cli11_dir})
