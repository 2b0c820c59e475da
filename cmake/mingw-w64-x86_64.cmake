# Cross build for Windows x64 with Debian's mingw-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QORFX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QORFX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QORFX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QORFX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QORFX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread linked in: a plain Windows has none of their DLLs, and a host's
# copies may be of another version.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
