# Cross build for Windows on ARM64 with Zig's clang (aarch64-windows-gnu: the
# mingw-w64 C run-time, libc++ linked statically) from the folder that
# scripts/setup-arm64 prepares. Programs run under Debian's arm64 Wine in qemu.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)

set(SERVICES_ARM64_PLATFORM "" CACHE PATH "The folder scripts/setup-arm64 prepared")
if(NOT IS_DIRECTORY "${SERVICES_ARM64_PLATFORM}/bin")
  message(FATAL_ERROR "SERVICES_ARM64_PLATFORM (${SERVICES_ARM64_PLATFORM}) is not a folder made by scripts/setup-arm64")
endif()
set(CMAKE_C_COMPILER   ${SERVICES_ARM64_PLATFORM}/bin/zig-cc)
set(CMAKE_CXX_COMPILER ${SERVICES_ARM64_PLATFORM}/bin/zig-c++)
set(CMAKE_AR           ${SERVICES_ARM64_PLATFORM}/bin/zig-ar)
set(CMAKE_RANLIB       ${SERVICES_ARM64_PLATFORM}/bin/zig-ranlib)
set(CMAKE_RC_COMPILER  ${CMAKE_CURRENT_LIST_DIR}/arm64-windres)
# Debian's binutils cannot read ARM64 PE files; LLVM's tools can.
set(CMAKE_OBJCOPY llvm-objcopy-14)
set(CMAKE_OBJDUMP llvm-objdump-14)
set(CMAKE_STRIP   llvm-strip-14)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# ctest runs test programs through this wrapper around the loader below.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-test-run)
# The Wine loader that starts this build's programs: the arm64 Wine in qemu.
set(SERVICES_WINE ${SERVICES_ARM64_PLATFORM}/bin/wine)
