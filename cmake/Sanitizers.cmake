# Instrumented builds, each in a build folder of its own (see the Makefile):
# CLIENT_SANITIZE for the ASan+UBSan test run, CLIENT_FUZZ for the libFuzzer
# targets (clang). Every target of the tree gets the flags.
option(CLIENT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(CLIENT_FUZZ "Build the fuzz targets with libFuzzer (clang)" OFF)

if(CLIENT_SANITIZE OR CLIENT_FUZZ)
  # Any finding stops the run: a report that scrolls by is no failure otherwise.
  set(CLIENT_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${CLIENT_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()
if(CLIENT_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
