# The credits overlay in the real window (Xvfb and xdotool; exit 77, skipped, when missing), with
# stand-ins for the desktop's mail program and URL opener that record what they are given.
add_test(NAME e2e.credits_window
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/test_credits_window.py
          --exe $<TARGET_FILE:lectern> --bundle ${APP_FIXTURES_DIR}/credits/overlay
          --out ${CMAKE_BINARY_DIR}/e2e-out)
set_tests_properties(e2e.credits_window PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120
  RUN_SERIAL TRUE)
