# Windows x86-64 with Debian's mingw-w64: its headers and C runtime, and GCC's POSIX-thread libgcc and
# libstdc++, compiled by clang (about three times GCC's speed here) and linked by lld (GNU ld takes
# minutes over big-object test programs); the test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_target x86_64-w64-mingw32)
set(CMAKE_C_COMPILER clang-16)
set(CMAKE_CXX_COMPILER clang++-16)
set(CMAKE_C_COMPILER_TARGET ${mingw_target})
set(CMAKE_CXX_COMPILER_TARGET ${mingw_target})
set(CMAKE_RC_COMPILER ${mingw_target}-windres)
set(CMAKE_AR /usr/bin/llvm-ar-16)
set(CMAKE_RANLIB /usr/bin/llvm-ranlib-16)
# Clang looks for GCC's libraries by version and does not take Debian's "12-posix" folder for one.
execute_process(COMMAND ${mingw_target}-g++-posix -print-libgcc-file-name
  OUTPUT_VARIABLE mingw_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(mingw_gcc_dir ${mingw_libgcc} DIRECTORY)
set(mingw_libstdcxx ${mingw_gcc_dir}/include/c++)
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-nostdinc++>)
# GCC's thread-locals here are emulated, libstdc++'s among them.
add_compile_options(-femulated-tls)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
  ${mingw_libstdcxx} ${mingw_libstdcxx}/${mingw_target} ${mingw_libstdcxx}/backward)
set(mingw_link "-L${mingw_gcc_dir} --ld-path=/usr/bin/ld.lld-16 -pthread")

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

add_compile_definitions(_WIN32_WINNT=0x0A00 NOMINMAX WIN32_LEAN_AND_MEAN UNICODE _UNICODE _USE_MATH_DEFINES)
# Without a futex, libstdc++'s own semaphores wait in a pool whose wake-ups get lost: a stop then
# hangs the thread that destroys its stop_callback while the callback still runs. Winpthreads'
# semaphores wake every time.
add_compile_definitions(_GLIBCXX_USE_POSIX_SEMAPHORE=1)
# What GCC predefines for this target: libstdc++ then compares type_info out of line, as its library
# does, instead of defining the comparison a second time in every object.
add_compile_definitions(__GXX_TYPEINFO_EQUALITY_INLINE=0)
set(CMAKE_EXE_LINKER_FLAGS_INIT "${mingw_link} -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${mingw_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${mingw_link}")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run ${NUBREL_WINDOWS_DEPS})
