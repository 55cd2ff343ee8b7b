# Third-party libraries, all installed from the distribution (scripts/install-deps);
# nothing is vendored into the tree.
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)

find_path(SIMPLEINI_INCLUDE_DIR SimpleIni.h REQUIRED)
add_library(SimpleIni::SimpleIni INTERFACE IMPORTED)
# Included as a system header: its own warnings are not ours to fix. Debian's
# header hides the template bodies behind SI_IMPLEMENTATION; we instantiate them
# ourselves instead of linking the prebuilt library (which drags in ICU).
set_target_properties(SimpleIni::SimpleIni PROPERTIES
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${SIMPLEINI_INCLUDE_DIR}")
target_compile_definitions(SimpleIni::SimpleIni INTERFACE SI_IMPLEMENTATION)
# A cross-build finds the header outside the compiler's own search path.
if(CMAKE_CROSSCOMPILING)
  set_target_properties(SimpleIni::SimpleIni PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${SIMPLEINI_INCLUDE_DIR}")
endif()
# The skin is narrow text only. Windows keeps the library's default, which compares
# names with the code page's own case rules; elsewhere the plain ASCII rules serve.
if(NOT WIN32)
  target_compile_definitions(SimpleIni::SimpleIni INTERFACE SI_NO_CONVERSION)
endif()

if(NOT WIN32)
  find_package(PNG REQUIRED)
endif()
