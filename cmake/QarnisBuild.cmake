# Shared build settings: one INTERFACE target for the language level, warnings and strict Qt defines,
# and one function that declares every test the same way.

add_library(qarnis_options INTERFACE)
target_compile_features(qarnis_options INTERFACE cxx_std_20)
target_compile_options(qarnis_options INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(qarnis_options INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT
                                                    QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING)

# The test command links some ninety programs in each of its builds; lld does it about three times faster than
# the default linker. Used when the machine has it (the set-up installs it).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QARNIS_HAVE_LLD)
if(QARNIS_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(QARNIS_SANITIZE)
  string(REPLACE "," ";" _qarnis_sans "${QARNIS_SANITIZE}")
  foreach(_san IN LISTS _qarnis_sans)
    add_compile_options(-fsanitize=${_san})
    add_link_options(-fsanitize=${_san})
  endforeach()
  add_compile_options(-fno-omit-frame-pointer -fno-sanitize-recover=all -g)
endif()
# Every test of a build with AddressSanitizer leaves out the leaks that system libraries keep for good.
set(QARNIS_TEST_SANITIZER_ENV "")
if(QARNIS_SANITIZE MATCHES "address")
  set(QARNIS_TEST_SANITIZER_ENV "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endif()

# qarnis_add_test(NAME SOURCES a.cpp b.cpp LIBS lib... [QT] [OFFSCREEN] [TIMEOUT seconds] [LABELS l...]
#                 [FILTER gtest-filter])
#   QT        links the Qt test support (QApplication main, message-box recorder, modal driver)
#   OFFSCREEN runs the test under the offscreen platform (implies QT), on a 1920 x 1080 desktop screen
#   FILTER    runs only the cases it selects (a leading "-" leaves them out): cases that need another screen
#             or environment run in an entry of their own (qarnis_add_test_run), never by skipping here
# A test that skips itself makes its binary exit with 77, which ctest reports as skipped, never as passed.
function(qarnis_add_test name)
  cmake_parse_arguments(T "QT;OFFSCREEN" "TIMEOUT;FILTER" "SOURCES;LIBS;LABELS" ${ARGN})
  if(T_OFFSCREEN)
    set(T_QT ON)
  endif()
  if(T_QT AND NOT QARNIS_WITH_UI)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE qarnis_options ${T_LIBS} GTest::gmock)
  if(T_QT)
    target_link_libraries(${name} PRIVATE qarnis_test_support_qt)
  else()
    target_link_libraries(${name} PRIVATE qarnis_test_support qarnis_test_main)
  endif()
  set(_env "QARNIS_TOOLS_DIR=${CMAKE_BINARY_DIR}/tools" "QARNIS_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
           ${QARNIS_TEST_SANITIZER_ENV})
  if(T_OFFSCREEN)
    # The main window is bigger than the platform's built-in 800 x 600 screen and would adapt to it.
    list(APPEND _env "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_SOURCE_DIR}/tests/support/desktop-screen.json")
  endif()
  set(_args "")
  if(T_FILTER)
    set(_args "--gtest_filter=${T_FILTER}")
  endif()
  _qarnis_test_entry(${name} ${name} "${_args}" "${T_TIMEOUT}" "${_env}" "${T_LABELS}")
endfunction()

# qarnis_add_test_run(NAME TARGET test-target FILTER gtest-filter [TIMEOUT seconds] [ENVIRONMENT VAR=value...])
#   One more ctest entry for cases of an existing test target, in an environment of their own (another
#   screen, say). The environment replaces the target's platform setting; the tools and sanitizer settings stay.
function(qarnis_add_test_run name)
  cmake_parse_arguments(T "" "TARGET;FILTER;TIMEOUT" "ENVIRONMENT;LABELS" ${ARGN})
  if(NOT TARGET ${T_TARGET})
    return()
  endif()
  set(_env "QARNIS_TOOLS_DIR=${CMAKE_BINARY_DIR}/tools" "QARNIS_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
           ${QARNIS_TEST_SANITIZER_ENV} ${T_ENVIRONMENT})
  _qarnis_test_entry(${name} ${T_TARGET} "--gtest_filter=${T_FILTER}" "${T_TIMEOUT}" "${_env}" "${T_LABELS}")
endfunction()

function(_qarnis_test_entry name target args timeout env labels)
  if(NOT timeout)
    set(timeout 120)
  endif()
  add_test(NAME ${name} COMMAND ${target} ${args})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${env}" LABELS "${labels}"
                                          SKIP_RETURN_CODE 77)
endfunction()

# Adds every sub-folder that has a CMakeLists.txt, so each area owns its own list of sources or tests.
function(qarnis_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child IN LISTS _children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endfunction()
