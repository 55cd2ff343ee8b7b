# client_test(NAME SOURCES file... LIBRARIES lib... [LABELS label...] [EMULATOR program])
#
# One GoogleTest executable and its test cases. Every case carries the labels:
# "nodisplay" marks an executable that needs no display, no network beyond
# loopback and no desktop (the sanitizer run is `ctest -L nodisplay`, and the
# target nodisplay_tests builds exactly those executables). EMULATOR runs the
# executable through a wrapper (a virtual display, say). Executables that need a
# display carry "gui" (ctest -L takes a pattern: "display" would match both).
if(NOT TARGET nodisplay_tests)
  add_custom_target(nodisplay_tests)
endif()

function(client_test name)
  cmake_parse_arguments(TEST "" "EMULATOR" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  add_executable(${name} ${TEST_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${TEST_LIBRARIES} GTest::gtest_main client_warnings)
  if(TEST_EMULATOR)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${TEST_EMULATOR})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "${TEST_LABELS}")
  if("nodisplay" IN_LIST TEST_LABELS)
    add_dependencies(nodisplay_tests ${name})
  endif()
endfunction()
