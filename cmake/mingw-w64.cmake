# Windows x86-64 with Debian's mingw-w64 (GCC, POSIX threads); the test programs run under Wine.
# The dependencies come from the prefix that scripts/windows-deps builds once per pinned version.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# GNU ar and ld take minutes over big-object files where LLVM's tools take a second.
set(CMAKE_AR /usr/bin/llvm-ar-16)
set(CMAKE_RANLIB /usr/bin/llvm-ranlib-16)
set(lld_driver "-B${CMAKE_CURRENT_LIST_DIR}/windows/lld/")

# Asked at every configure (it answers at once once built), so a changed pin takes a new prefix.
set(NUBREL_WINDOWS_DEPS "$ENV{NUBREL_WINDOWS_DEPS}")
if(NUBREL_WINDOWS_DEPS STREQUAL "")
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows-deps
    OUTPUT_VARIABLE deps_output OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE deps_status)
  if(NOT deps_status EQUAL 0)
    message(FATAL_ERROR "scripts/windows-deps failed")
  endif()
  string(REGEX REPLACE ".*\n" "" NUBREL_WINDOWS_DEPS "${deps_output}")
endif()

set(CMAKE_FIND_ROOT_PATH ${NUBREL_WINDOWS_DEPS} /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(OPENSSL_ROOT_DIR ${NUBREL_WINDOWS_DEPS})
set(OPENSSL_USE_STATIC_LIBS ON)
set(ENV{PKG_CONFIG_LIBDIR} ${NUBREL_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_ARGN --static)

# Beast's translation units outgrow the COFF section count without -mbig-obj.
add_compile_definitions(_WIN32_WINNT=0x0A00 NOMINMAX WIN32_LEAN_AND_MEAN UNICODE _UNICODE _USE_MATH_DEFINES)
# Without a futex, libstdc++'s own semaphores wait in a pool whose wake-ups get lost: a stop then
# hangs the thread that destroys its stop_callback while the callback still runs. Winpthreads'
# semaphores wake every time.
add_compile_definitions(_GLIBCXX_USE_POSIX_SEMAPHORE=1)
set(CMAKE_C_FLAGS_INIT "-Wa,-mbig-obj")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-mbig-obj")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${lld_driver} -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${lld_driver}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${lld_driver}")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run ${NUBREL_WINDOWS_DEPS})
