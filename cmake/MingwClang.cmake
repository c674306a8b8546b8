# Shared by the x86 and x64 toolchain files: Debian's clang and lld in MinGW
# mode against Debian's MinGW-w64 (its headers, its C run-time and the posix
# thread model's GCC run-time, libstdc++ and winpthread, which GoogleTest
# needs for std::mutex). Clang compiles the module with Control Flow Guard
# checks and lld links it with its guard table and the shadow-stack flag;
# GCC can do neither. SERVICES_MINGW_TRIPLE names the target.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER   clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET   ${SERVICES_MINGW_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${SERVICES_MINGW_TRIPLE})
set(CMAKE_RC_COMPILER  ${SERVICES_MINGW_TRIPLE}-windres)
# binutils of the target: objcopy and addr2line follow the module's
# .gnu_debuglink to its DWARF debug file.
set(CMAKE_AR       ${SERVICES_MINGW_TRIPLE}-ar)
set(CMAKE_RANLIB   ${SERVICES_MINGW_TRIPLE}-ranlib)
set(CMAKE_OBJCOPY  ${SERVICES_MINGW_TRIPLE}-objcopy)
set(CMAKE_OBJDUMP  ${SERVICES_MINGW_TRIPLE}-objdump)
set(CMAKE_ADDR2LINE ${SERVICES_MINGW_TRIPLE}-addr2line)
set(CMAKE_STRIP    ${SERVICES_MINGW_TRIPLE}-strip)

# Clang 14 does not find Debian's "12-posix" GCC folder by itself: its C++
# headers and libraries are named here, and -B makes the link take its
# crtbegin.o and crtend.o (without them it takes MinGW-w64's, which do not
# register the x86 DWARF unwind tables, and every exception of an x86 program
# ends in std::terminate).
set(gcc_dir /usr/lib/gcc/${SERVICES_MINGW_TRIPLE}/12-posix)
set(CMAKE_CXX_FLAGS_INIT "-nostdinc++ -isystem ${gcc_dir}/include/c++ -isystem ${gcc_dir}/include/c++/${SERVICES_MINGW_TRIPLE} -isystem ${gcc_dir}/include/c++/backward")
# lld resolves libraries in any order, so winpthread (which GCC's driver adds
# by itself) can be named with the other options.
set(link_flags "-fuse-ld=lld -B${gcc_dir} -L${gcc_dir} -lpthread")
set(CMAKE_EXE_LINKER_FLAGS_INIT    "${link_flags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${link_flags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${link_flags}")

set(CMAKE_FIND_ROOT_PATH /usr/${SERVICES_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# ctest runs test programs through this wrapper around the loader that the
# toolchain file names (SERVICES_WINE).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-test-run)
