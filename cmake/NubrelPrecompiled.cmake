# Asio, nlohmann/json and, in the tests, GoogleTest are most of what a clang build parses. Each build
# parses them once into a precompiled header of each kind: libraries (-fPIC), tests and other
# programs (-fPIE, which clang keeps apart from -fPIC). A header here reaches every file of a target
# that uses it, so only third-party headers that change nothing by being included belong here (on
# Windows, Asio brings windows.h into every file). GCC's release build spends its time optimising and
# is no faster with one.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(precompiled_default ON)
else()
  set(precompiled_default OFF)
endif()
option(NUBREL_PRECOMPILED_HEADERS "Parse the common third-party headers once per build (clang only)"
  ${precompiled_default})

# nubrel_precompiled_host(NAME PIC|PIE HEADERS ... [DEPS ...])
function(nubrel_precompiled_host name code)
  cmake_parse_arguments(ARG "" "" "HEADERS;DEPS" ${ARGN})
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${precompiled_host})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  # Some libraries' flags bring -pthread, which a precompiled header must be used with: every user
  # gets it (nubrel_precompiled_headers). Without its timestamp, ccache can keep the header.
  target_compile_options(${name} PRIVATE -pthread -Xclang -fno-pch-timestamp)
  if(code STREQUAL "PIE")
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${name} PRIVATE -fPIE)
  endif()
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

if(NUBREL_PRECOMPILED_HEADERS)
  set(precompiled_host ${PROJECT_BINARY_DIR}/generated/precompiled_host.cpp)
  file(WRITE ${precompiled_host} "// Only the precompiled header is built from here.\n")
  set(common_headers <boost/asio.hpp> <boost/asio/experimental/awaitable_operators.hpp>
    <boost/asio/experimental/channel.hpp> <boost/asio/experimental/concurrent_channel.hpp>
    <nlohmann/json.hpp>)
  set(common_deps Boost::headers nlohmann_json::nlohmann_json)
  nubrel_precompiled_host(nubrel_precompiled_library PIC HEADERS ${common_headers} DEPS ${common_deps})
  nubrel_precompiled_host(nubrel_precompiled_program PIE HEADERS ${common_headers} DEPS ${common_deps})
  nubrel_precompiled_host(nubrel_precompiled_test PIE HEADERS ${common_headers} <gmock/gmock.h> <gtest/gtest.h>
    DEPS ${common_deps} GTest::gmock GTest::gtest)
endif()

# nubrel_precompiled_headers(TARGET [TEST]): TARGET's files start from the precompiled header of its
# kind; TEST for a GoogleTest program.
function(nubrel_precompiled_headers target)
  if(NOT NUBREL_PRECOMPILED_HEADERS)
    return()
  endif()
  cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -pthread)
  get_target_property(type ${target} TYPE)
  if(ARG_TEST)
    target_precompile_headers(${target} REUSE_FROM nubrel_precompiled_test)
  elseif(type STREQUAL "EXECUTABLE")
    target_precompile_headers(${target} REUSE_FROM nubrel_precompiled_program)
  else()
    target_precompile_headers(${target} REUSE_FROM nubrel_precompiled_library)
  endif()
endfunction()
