# Installs the build into a scratch prefix and starts the installed program.
add_test(NAME install
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/test_install.py ${CMAKE_BINARY_DIR})
set_tests_properties(install PROPERTIES LABELS install ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
