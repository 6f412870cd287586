include(GoogleTest)

# Programs that tests start side by side each run in a network namespace of their own
# (scripts/with-own-desktop), where their stale-copy checks never meet. On a system that gives a test
# no namespace, those tests take turns instead (NUBREL_DESKTOP_LOCK).
set(NUBREL_DESKTOP_LOCK "")
if(NOT WIN32)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-own-desktop --check
    RESULT_VARIABLE own_network_status OUTPUT_QUIET ERROR_QUIET)
  if(NOT own_network_status EQUAL 0)
    message(STATUS "No network namespace for a test: the tests that start the program take turns")
    set(NUBREL_DESKTOP_LOCK nubrel_desktop)
  endif()
endif()

# nubrel_library(NAME SOURCES ... [DEPS ...]): one static library per folder, its public headers
# reached as "folder/header.h" from the project root.
function(nubrel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  nubrel_precompiled_headers(${name})
endfunction()

# nubrel_tests(NAME SOURCES ... [DEPS ...] [LABEL unit|integration|gui] [ENVIRONMENT ...]
#              [RESOURCE_LOCK "name;..."] [LOCAL_SERVICE [OWN_LIVEKIT]] [OWN_DESKTOP]): one GoogleTest
# binary per library; every test case becomes one CTest test. Cases that share a RESOURCE_LOCK never
# run at the same time; the others run side by side, each with what nubrel_test_wrappers gives it.
# Only the labels in NUBREL_TEST_LABELS are built, so each build compiles the tests it runs.
function(nubrel_tests name)
  cmake_parse_arguments(ARG "LOCAL_SERVICE;OWN_LIVEKIT;OWN_DESKTOP" "LABEL"
    "SOURCES;DEPS;ENVIRONMENT;RESOURCE_LOCK" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NUBREL_FUZZ OR NOT ARG_LABEL IN_LIST NUBREL_TEST_LABELS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  nubrel_precompiled_headers(${name} TEST)
  set(wrapper_options)
  foreach(option LOCAL_SERVICE OWN_LIVEKIT OWN_DESKTOP)
    if(ARG_${option})
      list(APPEND wrapper_options ${option})
    endif()
  endforeach()
  if(wrapper_options)
    nubrel_test_wrappers(wrappers ${wrapper_options})
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${wrappers}")
  endif()
  if(ARG_OWN_DESKTOP AND NUBREL_DESKTOP_LOCK)
    list(APPEND ARG_RESOURCE_LOCK ${NUBREL_DESKTOP_LOCK})
  endif()
  # An empty property value would swallow the next property's name.
  set(properties LABELS ${ARG_LABEL})
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  # A listing under Wine may wait for the Wine prefix's first start.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ${properties} SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  # Discovery's property list cannot carry a list value, so the locks are set once the cases exist.
  if(ARG_RESOURCE_LOCK)
    set(locks_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_locks.cmake")
    file(WRITE "${locks_file}"
      "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES RESOURCE_LOCK \"${ARG_RESOURCE_LOCK}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${locks_file}")
  endif()
endfunction()

# nubrel_test_wrappers(OUT [LOCAL_SERVICE [OWN_LIVEKIT]] [OWN_DESKTOP]): the commands a test case
# runs inside, though its listing does not: a desktop of its own (scripts/with-own-desktop: display,
# session bus, keyring, folders), a local service of its own on free ports, and beside that service
# a livekit-server of its own (scripts/with-local-service).
function(nubrel_test_wrappers out)
  cmake_parse_arguments(ARG "LOCAL_SERVICE;OWN_LIVEKIT;OWN_DESKTOP" "" "" ${ARGN})
  set(wrappers)
  if(ARG_OWN_DESKTOP)
    list(APPEND wrappers ${PROJECT_SOURCE_DIR}/scripts/with-own-desktop)
  endif()
  if(ARG_LOCAL_SERVICE)
    list(APPEND wrappers ${PROJECT_SOURCE_DIR}/scripts/with-local-service)
    if(ARG_OWN_LIVEKIT)
      list(APPEND wrappers --livekit)
    endif()
  endif()
  set(${out} "${wrappers}" PARENT_SCOPE)
endfunction()

# nubrel_benchmark(NAME SOURCES ... [DEPS ...]): built with the project, run by scripts/bench.
function(nubrel_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NUBREL_UNIT_ONLY OR NUBREL_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  nubrel_precompiled_headers(${name})
  # Every benchmark lands in one folder, where scripts/bench finds it.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
  set_property(GLOBAL APPEND PROPERTY NUBREL_BENCHMARKS ${name})
endfunction()

# nubrel_private_library(TARGET FILE [NAME name]): ships FILE as lib/nubrel/NAME, in the build tree
# and in the installed tree (platform/libraries/private_library.h); TARGET, which loads it, is built
# after it.
function(nubrel_private_library target file)
  cmake_parse_arguments(ARG "" "NAME" "" ${ARGN})
  if(NOT ARG_NAME)
    get_filename_component(ARG_NAME ${file} NAME)
  endif()
  set(shipped ${NUBREL_PRIVATE_LIBRARY_DIR}/${ARG_NAME})
  add_custom_command(OUTPUT ${shipped}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${NUBREL_PRIVATE_LIBRARY_DIR}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${file} -DTARGET=${shipped} -P ${PROJECT_SOURCE_DIR}/cmake/ShipLibrary.cmake
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/ShipLibrary.cmake
    COMMENT "Shipping ${ARG_NAME}")
  string(MAKE_C_IDENTIFIER ${ARG_NAME} copy_target)
  add_custom_target(nubrel_ship_${copy_target} DEPENDS ${shipped})
  add_dependencies(${target} nubrel_ship_${copy_target})
  install(FILES ${shipped} DESTINATION lib/nubrel)
endfunction()
