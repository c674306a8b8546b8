# Cross build for 64-bit Windows (x64) with Debian's MinGW-w64 (posix thread
# model, which GoogleTest needs for std::mutex). Programs run under 64-bit Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(CMAKE_C_COMPILER   x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER  x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# ctest runs test programs through this wrapper around the loader below.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-test-run)
# The Wine loader that starts this build's programs. Debian's "wine" is the
# 32-bit loader, which hands a 64-bit program to start.exe, and its
# ShellExecuteExW now and then fails under load ("ShellExecuteEx failed",
# Wine 8.0 on Debian 12): the 64-bit loader starts the program itself, in an
# address space laid out without randomisation (the wrapper says why).
set(SERVICES_WINE ${CMAKE_CURRENT_LIST_DIR}/../tools/wine/wine64-fixed-layout)
