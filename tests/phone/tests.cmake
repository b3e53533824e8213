# The configures a phone build starts with, for Android and for iOS, with stand-in toolchains.
add_test(NAME phone_configure
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/test_phone_configure.py
                 ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/phone-configure)
set_tests_properties(phone_configure PROPERTIES LABELS phone TIMEOUT 300
                     ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
