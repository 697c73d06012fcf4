# Cross-building for 64-bit Windows with Debian's mingw-w64 (the POSIX
# threads flavour, for std::thread).  The target's libraries are looked for
# in BBS_WINDOWS_PREFIX (built by scripts/windows) and mingw-w64's own tree.
# SDL2, libopenmpt, zlib and the C++ run-time are DLLs, one copy shared by
# all the programs (scripts/windows puts them beside the programs); libpng is
# linked in.
# Tools the build runs (the data generators) run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix CACHE FILEPATH "")

set(BBS_WINDOWS_PREFIX "" CACHE PATH "Where the target's libraries are installed")
set(CMAKE_FIND_ROOT_PATH ${BBS_WINDOWS_PREFIX} /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_LIBRARY_SUFFIXES .dll.a .a)  # a DLL's import library first

# mingw-w64's C library declares gmtime_r and localtime_r, and math.h M_PI,
# only when asked, as POSIX and the BSDs have them by default.
set(CMAKE_C_FLAGS_INIT "-D_POSIX_THREAD_SAFE_FUNCTIONS=200112L -D_USE_MATH_DEFINES")
set(CMAKE_CXX_FLAGS_INIT "-D_POSIX_THREAD_SAFE_FUNCTIONS=200112L -D_USE_MATH_DEFINES")

find_program(BBS_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(BBS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BBS_WINE})
endif()
