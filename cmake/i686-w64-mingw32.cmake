# Cross build for 32-bit Windows with clang and lld against Debian's
# MinGW-w64 (MingwClang.cmake). Programs run under Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(SERVICES_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwClang.cmake)

# The Wine loader that starts this build's programs.
set(SERVICES_WINE wine)
