# The `lectern` program itself, run through pipes against the fixture bundle.
file(GLOB cli_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(test_cli ${cli_sources})
# The driver's own tests need the program's library; the rest talk to the program only.
target_link_libraries(test_cli PRIVATE lectern_shell GTest::gtest_main PkgConfig::SQLITE)
target_compile_definitions(test_cli PRIVATE
  LECTERN_FIXTURE_DIR="${FIXTURE_DIR}" LECTERN_ASSETS_DIR="${CMAKE_BINARY_DIR}/assets"
  LECTERN_FIXTURE_ARCHIVE="${FIXTURE_ARCHIVE}" LECTERN_ASSETS_ARCHIVE="${ASSETS_ARCHIVE}"
  LECTERN_README="${CMAKE_SOURCE_DIR}/README.md"
  LECTERN_EXE="$<TARGET_FILE:lectern>" LECTERN_WINDOW_MODULE=$<BOOL:${LECTERN_WINDOW_MODULE}>)
add_dependencies(test_cli fixture_bundle assets lectern)
gtest_discover_tests(test_cli DISCOVERY_TIMEOUT 60 PROPERTIES LABELS cli)

# The program as a phone loads it: libmain.so with SDL_main, built by a configure of its own.
add_test(NAME main_library
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/test_main_library.py
                 ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/main-library)
set_tests_properties(main_library PROPERTIES LABELS "cli;phone" TIMEOUT 600
                     ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
