# A command-line tool of ours (pakwright, xmrender): an executable of its
# sources, whose main is the system's entry of tools/console, which hands
# the tool's ToolMain its arguments as UTF-8.
function(form_add_tool name)
  if(WIN32)
    set(entry ${PROJECT_SOURCE_DIR}/tools/console/win32/win32_tool_entry.cpp)
  else()
    set(entry ${PROJECT_SOURCE_DIR}/tools/console/posix/posix_tool_entry.cpp)
  endif()
  add_executable(${name} ${ARGN} ${entry})
  target_link_libraries(${name} PRIVATE tool_console)
  if(WIN32)
    # wmain: the arguments as UTF-16, as the user typed them.
    target_link_options(${name} PRIVATE -municode)
  elseif(FORM_RELEASE)
    # The release's tools run on any x86-64 Linux of the last ten years:
    # everything inside. Carrying only the C++ runtime (-static-libstdc++
    # -static-libgcc) is not enough, as the runtime and the unwinder built
    # on this system ask for its newest C library (GLIBC_2.36 and 2.35),
    # and any program linked here for GLIBC_2.34 at least. The tools use
    # nothing of the C library that must be loaded at run time (no name
    # service, no dlopen). The other builds link the system's libraries,
    # as the tests' fault injection (LD_PRELOAD) needs.
    target_link_options(${name} PRIVATE -static)
  endif()
endfunction()
