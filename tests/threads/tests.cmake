# Two headless apps on two threads: a program of its own, so that the ThreadSanitizer build
# (the tsan preset, in scripts/test) builds and runs this alone. It links the headless app and
# nothing of the window.
file(GLOB TWO_APPS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(test_two_apps ${TWO_APPS_SOURCES})
target_link_libraries(test_two_apps PRIVATE lectern_shell GTest::gtest_main Threads::Threads)
target_compile_definitions(test_two_apps PRIVATE LECTERN_APP_FIXTURES_DIR="${APP_FIXTURES_DIR}"
  LECTERN_ASSETS_DIR="${CMAKE_BINARY_DIR}/assets")
add_dependencies(test_two_apps app_fixtures)
gtest_discover_tests(test_two_apps DISCOVERY_TIMEOUT 60 PROPERTIES LABELS app)
