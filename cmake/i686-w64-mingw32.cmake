# Cross build for 32-bit Windows with Debian's mingw-w64 (posix threads), tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(TESSIVANE_MINGW_PREFIX i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${TESSIVANE_MINGW_PREFIX}-gcc-posix ${TESSIVANE_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TESSIVANE_MINGW_PREFIX}-g++-posix ${TESSIVANE_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TESSIVANE_MINGW_PREFIX}-windres REQUIRED)

# Headers, libraries and packages of the target come from the mingw sysroot and the
# prefixes in CMAKE_PREFIX_PATH (the Windows builds of Qt and GoogleTest), never from the
# build machine's own; programs do come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TESSIVANE_MINGW_PREFIX} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TESSIVANE_WINE NAMES wine wine-stable)
if(TESSIVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSIVANE_WINE})
endif()
