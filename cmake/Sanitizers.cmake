# Instrumented builds, each in a build folder of its own (see the Makefile):
# CLIENT_SANITIZE for the ASan+UBSan test run, CLIENT_FUZZ for the libFuzzer
# targets (clang). Every target of the tree gets the flags.
# CLIENT_SANITIZE names the sanitizers, as -fsanitize takes them
# ("address,undefined"); ON means those two.
set(CLIENT_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
option(CLIENT_FUZZ "Build the fuzz targets with libFuzzer (clang)" OFF)

if(CLIENT_SANITIZE STREQUAL "ON" OR CLIENT_FUZZ)
  set(CLIENT_SANITIZE address,undefined)
endif()
if(CLIENT_SANITIZE AND NOT CLIENT_SANITIZE STREQUAL "OFF")
  # Any finding stops the run: a report that scrolls by is no failure otherwise.
  add_compile_options(-fsanitize=${CLIENT_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${CLIENT_SANITIZE})
endif()
if(CLIENT_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
