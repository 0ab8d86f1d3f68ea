# Cross build for 64-bit Windows with Debian's MinGW-w64 (POSIX thread model,
# which libstdc++'s <thread> and <mutex> need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)
set(CMAKE_AR ${mingw_triplet}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${mingw_triplet}-gcc-ranlib-posix CACHE FILEPATH "")

# WINDOWS_DEPS_PREFIX: where scripts/build-windows installed OpenSSL, libyaml
# and GoogleTest for this target.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet} ${WINDOWS_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and test discovery run the executables under Wine.
if(WINDOWS_TEST_RUNNER)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINDOWS_TEST_RUNNER})
endif()
