# The mingw-w64 cross-build shared by the 32-bit product (mingw-i686.cmake) and
# its 64-bit test twin (mingw-x86_64.cmake), which set CLIENT_MINGW_TRIPLE and
# CMAKE_SYSTEM_PROCESSOR first. Debian's posix-thread compilers, so that
# std::thread works; one static, stripped GUI executable.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${CLIENT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CLIENT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${CLIENT_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${CLIENT_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${CLIENT_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

# Where scripts/build-win32-deps installed minizip, jsoncpp and SimpleIni. Passed
# on to try_compile projects, which read this file again.
set(CLIENT_WIN32_DEPS "" CACHE PATH "Prefix of the Windows dependencies built from source")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CLIENT_WIN32_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${CLIENT_MINGW_TRIPLE})
if(CLIENT_WIN32_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${CLIENT_WIN32_DEPS})
  set(ENV{PKG_CONFIG_LIBDIR} "${CLIENT_WIN32_DEPS}/lib/pkgconfig")
else()
  set(ENV{PKG_CONFIG_LIBDIR} "/usr/${CLIENT_MINGW_TRIPLE}/lib/pkgconfig")
endif()
# pkg-config must never hand the host's libraries to the cross-build.
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static zlib: the executable must run on a bare Windows without our DLLs.
set(ZLIB_LIBRARY /usr/${CLIENT_MINGW_TRIPLE}/lib/libz.a CACHE FILEPATH "")
set(ZLIB_INCLUDE_DIR /usr/${CLIENT_MINGW_TRIPLE}/include CACHE PATH "")

# The run-time libraries linked in, a GUI program, and no symbols: the skin
# package is appended right after the last section, so nothing may follow it.
# Each function and datum in a section of its own, so that the linker drops what
# nothing calls (most of the static C++ library).
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -mwindows -s -Wl,--gc-sections")
