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

# A GoogleTest executable from every .cpp of the current folder.
function(form_unit_tests name)
  if(NOT FORM_NATIVE_TESTS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "FORM_SHARED_DIR=${PROJECT_SOURCE_DIR}/../shared")
endfunction()
