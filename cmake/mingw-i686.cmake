# Cross-build for 32-bit Windows: the PE32 client players run.
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
#         -DCLIENT_WIN32_DEPS=$PWD/build-win32/deps/prefix
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CLIENT_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
