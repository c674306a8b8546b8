# Cross build for 64-bit Windows (x64) with clang and lld against Debian's
# MinGW-w64 (MingwClang.cmake). Programs run under 64-bit Wine.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(SERVICES_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwClang.cmake)

# The Wine loader that starts this build's programs. Debian's "wine" is the
# 32-bit loader, which hands a 64-bit program to start.exe, and its
# ShellExecuteExW now and then fails under load ("ShellExecuteEx failed",
# Wine 8.0 on Debian 12): the 64-bit loader starts the program itself, in an
# address space laid out without randomisation (the wrapper says why).
set(SERVICES_WINE ${CMAKE_CURRENT_LIST_DIR}/../tools/wine/wine64-fixed-layout)
