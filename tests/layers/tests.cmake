# The include rules between the layers (scripts/check-layers): the check on this tree, and the
# check's own tests on a small tree of their own.
add_test(NAME layers.tree COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-layers)
add_test(NAME layers.check
  COMMAND ${Python3_EXECUTABLE} -m unittest discover -s ${CMAKE_CURRENT_LIST_DIR}
          -p "test_*.py")
set_tests_properties(layers.tree layers.check PROPERTIES LABELS layers
  ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
