# The libraries every folder may link, found once: Debian's on Linux; on Windows the prefix of
# scripts/windows-deps, with Debian's header-only Boost and nlohmann/json, and GoogleTest built here.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(OpenSSL 3 REQUIRED)
if(NOT WIN32)
  find_package(Boost 1.81 EXACT REQUIRED)
  find_package(nlohmann_json 3.11 REQUIRED)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
  find_library(NUBREL_BOOST_URL_LIBRARY boost_url REQUIRED)
  add_library(Boost::url UNKNOWN IMPORTED)
  set_target_properties(Boost::url PROPERTIES IMPORTED_LOCATION ${NUBREL_BOOST_URL_LIBRARY}
    INTERFACE_LINK_LIBRARIES Boost::headers)
  return()
endif()

# Only these folders of /usr/include: the rest are the Linux system's own headers.
set(shared_headers ${PROJECT_BINARY_DIR}/shared-headers)
file(MAKE_DIRECTORY ${shared_headers})
foreach(folder boost nlohmann)
  file(CREATE_LINK /usr/include/${folder} ${shared_headers}/${folder} SYMBOLIC)
endforeach()
# Autolinking is for MSVC. Every file gets the define, as the precompiled header has it.
add_compile_definitions(BOOST_ALL_NO_LIB)
add_library(Boost::headers INTERFACE IMPORTED)
set_target_properties(Boost::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${shared_headers}
  INTERFACE_LINK_LIBRARIES "ws2_32;mswsock")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${shared_headers})
add_library(nubrel_boost_url STATIC ${PROJECT_SOURCE_DIR}/cmake/windows/boost_url.cpp)
target_link_libraries(nubrel_boost_url PUBLIC Boost::headers)
target_compile_definitions(nubrel_boost_url PUBLIC BOOST_URL_STATIC_LINK)
add_library(Boost::url ALIAS nubrel_boost_url)
set_property(TARGET OpenSSL::Crypto APPEND PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 crypt32 bcrypt)

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# Its own build names the targets GTest::gtest, GTest::gmock and their mains.
add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
