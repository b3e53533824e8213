# The content builder's own tests (Python, standard library only). They share the build's
# recording cache, so after a build they do not synthesize the primer again.
add_test(NAME content_builder
         COMMAND ${Python3_EXECUTABLE} -m unittest discover -s ${CMAKE_CURRENT_LIST_DIR}/builder
                 -t ${CMAKE_CURRENT_LIST_DIR}/builder -p "test_*.py"
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(content_builder PROPERTIES LABELS content
                     ENVIRONMENT "LECTERN_CONTENT_CACHE=${LECTERN_RECORDING_CACHE};PYTHONDONTWRITEBYTECODE=1")
if(TARGET measure_ink)
  set_property(TEST content_builder APPEND PROPERTY ENVIRONMENT "LECTERN_INK_TOOL=$<TARGET_FILE:measure_ink>"
               "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endif()
