# The desktop host: unit tests of its pieces (no window needed), and end-to-end runs of the real
# program in a virtual X server, driven by xdotool and --script and checked on screenshots.

file(GLOB host_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/host/*.cpp)
add_executable(test_sdl_host ${host_srcs})
target_link_libraries(test_sdl_host PRIVATE lectern_sdl GTest::gtest_main GTest::gmock)
target_compile_definitions(test_sdl_host PRIVATE
  LECTERN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
gtest_discover_tests(test_sdl_host DISCOVERY_TIMEOUT 60 PROPERTIES LABELS sdl
  ENVIRONMENT "SDL_VIDEODRIVER=dummy")

# Each end-to-end case is one run of the harness; it reports "skipped" (exit 77) when Xvfb or
# xdotool is missing.
set(E2E_CASES letterbox sound_host play_and_drag sound)
foreach(case ${E2E_CASES})
  add_test(NAME e2e.${case}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/harness.py ${case}
            --exe $<TARGET_FILE:lectern> --build ${CMAKE_BINARY_DIR}
            --out ${CMAKE_BINARY_DIR}/e2e-out)
  set_tests_properties(e2e.${case} PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120
    RUN_SERIAL TRUE)
endforeach()

# The reader's whole flow (start, index, lessons, swipes, dialog, back, exit) on the real bundle.
add_test(NAME e2e.shell_flow
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/test_shell_flow.py
          --exe $<TARGET_FILE:lectern> --build ${CMAKE_BINARY_DIR} --out ${CMAKE_BINARY_DIR}/e2e-out)
set_tests_properties(e2e.shell_flow PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 180
  RUN_SERIAL TRUE)

# Bookmarks in the window: mark, list, open, delete, restart and still there (bookmark fixture).
add_test(NAME e2e.bookmark
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/test_bookmark.py
          --exe $<TARGET_FILE:lectern> --build ${CMAKE_BINARY_DIR}
          --bundle ${APP_FIXTURES_DIR}/bookmarks --out ${CMAKE_BINARY_DIR}/e2e-out)
set_tests_properties(e2e.bookmark PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120
  RUN_SERIAL TRUE)

# The sound lessons in the real window: a tap, the loop and the pause control, heard through
# the disk driver.
add_test(NAME e2e.sound_loop
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/test_sound_loop.py sound_loop
          --exe $<TARGET_FILE:lectern> --build ${CMAKE_BINARY_DIR} --out ${CMAKE_BINARY_DIR}/e2e-out)
set_tests_properties(e2e.sound_loop PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120
  RUN_SERIAL TRUE)

# The window as a desktop program under a window manager: real keys and wheel turns through
# xdotool, full screen, and the size and place it is given kept for its next start.
foreach(case keys wheel place)
  add_test(NAME e2e.desktop_${case}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/test_desktop.py ${case}
            --exe $<TARGET_FILE:lectern> --build ${CMAKE_BINARY_DIR} --out ${CMAKE_BINARY_DIR}/e2e-out)
  set_tests_properties(e2e.desktop_${case} PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 180
    RUN_SERIAL TRUE)
endforeach()

# The grown-up's voice recorded in the real window, through SDL's capture device fed by the disk
# driver, and played from then on.
add_test(NAME e2e.voice_capture
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/test_voice_capture.py voice_capture
          --exe $<TARGET_FILE:lectern> --build ${CMAKE_BINARY_DIR} --out ${CMAKE_BINARY_DIR}/e2e-out)
set_tests_properties(e2e.voice_capture PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120
  RUN_SERIAL TRUE)
