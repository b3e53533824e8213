# The soak: seeded random events against the headless app on the real bundle, the app's
# invariants checked after every command. `lectern_soak` runs it for as long as asked; the `soak`
# test runs a bounded number of events (the sanitizer build runs it too), and `test_soak` checks
# the checks and the generator themselves.
add_library(lectern_soak_lib STATIC
  ${CMAKE_CURRENT_LIST_DIR}/EventPicker.cpp ${CMAKE_CURRENT_LIST_DIR}/Invariants.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Observation.cpp ${CMAKE_CURRENT_LIST_DIR}/SoakApp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoakRun.cpp)
target_link_libraries(lectern_soak_lib PUBLIC lectern_shell)
target_compile_definitions(lectern_soak_lib PUBLIC
  LECTERN_ASSETS_DIR="${CMAKE_BINARY_DIR}/assets" LECTERN_APP_FIXTURES_DIR="${APP_FIXTURES_DIR}")

add_executable(lectern_soak ${CMAKE_CURRENT_LIST_DIR}/soak_main.cpp)
target_link_libraries(lectern_soak PRIVATE lectern_soak_lib)
add_dependencies(lectern_soak assets)

add_executable(test_soak ${CMAKE_CURRENT_LIST_DIR}/test_soak.cpp)
target_link_libraries(test_soak PRIVATE lectern_soak_lib GTest::gtest_main)
add_dependencies(test_soak assets)
gtest_discover_tests(test_soak DISCOVERY_TIMEOUT 60 PROPERTIES LABELS soak)

# A fixed seed and count: the same events every run. The sanitizer build's count keeps its run to
# about a minute, the optimised build's to some seconds; `lectern_soak --events N` goes on for as
# long as wanted.
if(CMAKE_CXX_FLAGS MATCHES "sanitize=address")
  set(soak_events 1200)
else()
  set(soak_events 10000)
endif()
set(LECTERN_SOAK_EVENTS ${soak_events} CACHE STRING "events of the soak test")
add_test(NAME soak.run
  COMMAND lectern_soak --seed 20261224 --events ${LECTERN_SOAK_EVENTS} --expect-coverage
          --stall-seconds 60)
set_tests_properties(soak.run PROPERTIES LABELS soak TIMEOUT 300)
