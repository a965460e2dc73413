# Compile options shared by every target of both builds.
#
# The player must produce bit-identical output on Linux and in form.exe, so
# both builds use SSE2 scalar maths and forbid fused multiply-add contraction.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/FormWebOptions.cmake)
else()
  add_compile_options(-msse2 -mfpmath=sse -ffp-contract=off)
endif()

add_compile_options(-Wall -Wextra -Wpedantic)
if(FORM_WERROR)
  add_compile_options(-Werror)
endif()

if(WIN32)
  # One self-contained executable: no MinGW runtime DLLs beside it.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

if(FORM_RELEASE)
  # The release's builds give the same bytes wherever they are made: no
  # path of this machine in what they compile (the tree's own written
  # relative to it, the build folder's as "build/"; the more specific map
  # last, where both compilers take it over the other), no symbols, and no
  # time of the build in a Windows program's header.
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}/=build/)
  if(WIN32)
    add_link_options(-Wl,--no-insert-timestamp)
  endif()
  if(NOT EMSCRIPTEN)
    add_link_options(-s)
  endif()
endif()

# Adds every subfolder of the current source folder that has a CMakeLists.txt.
function(form_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# A subsystem library: the portable sources of a folder, plus the sources of
# its platform folder (win32/ in the Windows build, web/ in the browser one,
# posix/ in the native one) as a second library on top.
function(form_subsystem name)
  file(GLOB portable CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(WIN32)
    set(platform_dir win32)
  elseif(EMSCRIPTEN)
    set(platform_dir web)
  else()
    set(platform_dir posix)
  endif()
  file(GLOB platform CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${platform_dir}/*.cpp)
  # The program's entry point belongs to the executable, not to a library.
  list(FILTER platform EXCLUDE REGEX "program_entry\\.cpp$")

  add_library(form_${name} STATIC ${portable} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(form_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)

  add_library(form_${name}_platform STATIC ${platform} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(form_${name}_platform PUBLIC form_${name})
endfunction()

# True in the build that runs unit tests natively (not the Windows or fuzz one).
if(NOT WIN32 AND NOT FORM_FUZZ)
  set(FORM_NATIVE_TESTS ON)
else()
  set(FORM_NATIVE_TESTS OFF)
endif()

# A GoogleTest executable from every .cpp of the current folder, linked with
# the libraries named; LABELS gives its tests ctest labels.
function(form_unit_tests name)
  if(NOT FORM_NATIVE_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 unit "" "" "LABELS")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${unit_UNPARSED_ARGUMENTS} GTest::gtest GTest::gtest_main)
  set(labels)
  if(unit_LABELS)
    set(labels LABELS "${unit_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "FORM_SHARED_DIR=${PROJECT_SOURCE_DIR}/../shared" ${labels})
endfunction()

# In the win32 build: the native build's tests of a tool's command line
# (form_unit_tests of this folder, LABELS cli), run against this build's
# tool under Wine, as ctest tests "wine.cli.*" with the labels cli and wine.
# variable names the tool to the tests (see tests/support/tool_under_test.h).
# The cases are found in this folder's sources, as the native build has them.
# Wine takes the command line and the names on the disk in the locale's
# encoding: UTF-8, as the tests write them.
function(form_cli_tests_under_wine name tool variable)
  if(NOT FORM_NATIVE_BUILD)
    add_test(NAME wine.cli.${name} COMMAND sh -c "echo 'needs FORM_NATIVE_BUILD, the native build'; exit 77")
    set_tests_properties(wine.cli.${name} PROPERTIES SKIP_RETURN_CODE 77 LABELS "cli;wine")
    return()
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  gtest_add_tests(TARGET ${FORM_NATIVE_BUILD}/${folder}/${name} SOURCES ${sources} TEST_PREFIX wine.cli.
                  TEST_LIST cases)
  set_tests_properties(${cases} PROPERTIES LABELS "cli;wine" SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
    ENVIRONMENT "${variable}=wine '$<TARGET_FILE:${tool}>';FORM_SHARED_DIR=${PROJECT_SOURCE_DIR}/../shared;LC_ALL=C.UTF-8")
endfunction()
