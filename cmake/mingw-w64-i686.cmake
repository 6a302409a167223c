# Cross build for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686-posix),
# for boards under NTVDM on 32-bit Windows:
#   cmake -S . -B build-windows32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# The tests run under wine (wine32).
set(ORVANEX_MINGW_PROCESSOR i686)
set(ORVANEX_WINDOWS_PACKAGE win32)
set(ORVANEX_WINE wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
