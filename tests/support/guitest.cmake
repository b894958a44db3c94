# GUI tests: executables built with the GUI test main (support/guitest.cpp),
# run through the real window, one process per test case and one at a time
# (they share the display). Run them under a virtual display:
#   xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir <build> -R <pattern>

set(MORAVEL_SCREENSHOT_DIR ${CMAKE_BINARY_DIR}/screenshots)
file(MAKE_DIRECTORY ${MORAVEL_SCREENSHOT_DIR})

add_library(moravel_guitest STATIC ${CMAKE_SOURCE_DIR}/tests/support/guitest.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/x11screenshot.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/x11windowmanager.cpp)
target_link_libraries(moravel_guitest PUBLIC GTest::gtest GTest::gmock moravel_gui X11)
target_include_directories(moravel_guitest PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(moravel_guitest PUBLIC MORAVEL_SCREENSHOT_DIR="${MORAVEL_SCREENSHOT_DIR}")

# GTK, glib, fontconfig and X11 keep allocations to the end of the process;
# only the program's own leaks must be reported.
set(MORAVEL_GUI_TEST_ENV "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0")

# moravel_gui_test(NAME [THREADED] sources... LIBS libs...)
function(moravel_gui_test name)
  cmake_parse_arguments(T "THREADED" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE moravel_guitest ${T_LIBS})
  set(properties TIMEOUT 300 RUN_SERIAL TRUE ENVIRONMENT "${MORAVEL_GUI_TEST_ENV}")
  if(T_THREADED)
    moravel_mark_threaded(${name})
    # Threaded, and run one at a time on the display.
    list(APPEND properties LABELS threaded-gui)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
