# Cross-compiles for 32-bit Windows with MinGW-w64 and runs the results
# under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# The posix thread model: with the win32 model there is no std::mutex, which
# GoogleTest needs.
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# i686 computes in 80-bit x87 registers by default, which changes the last
# bits of Heron's formula; SSE2 rounds every operation to a double.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
# Every executable, tests included, runs without libstdc++-6.dll,
# libgcc_s_dw2-1.dll and libwinpthread-1.dll, which Wine would not find.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run)
