# What the two Windows toolchains share; each sets ORVANEX_MINGW_PROCESSOR
# (x86_64 or i686), ORVANEX_WINDOWS_PACKAGE (win64 or win32) and
# ORVANEX_WINE (the wine loader that runs its programs) first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${ORVANEX_MINGW_PROCESSOR})
set(CMAKE_C_COMPILER ${ORVANEX_MINGW_PROCESSOR}-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVANEX_MINGW_PROCESSOR}-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER ${ORVANEX_MINGW_PROCESSOR}-w64-mingw32-windres)
# Every program stands alone: no mingw runtime DLLs to ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_FIND_ROOT_PATH /usr/${ORVANEX_MINGW_PROCESSOR}-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Debian keeps the wine loaders out of PATH.
find_program(ORVANEX_WINE_LOADER NAMES ${ORVANEX_WINE} PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT ORVANEX_WINE_LOADER)
  find_program(ORVANEX_WINE_LOADER NAMES ${ORVANEX_WINE} wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVANEX_WINE_LOADER})
