# An iOS target as far as this tree's configure sees one, with the build machine's compilers and
# libraries standing in for Xcode's, which cannot link Apple's way (so they are taken as they
# are): enough to check what the configure picks for iOS, not to make an iOS build.
set(CMAKE_SYSTEM_NAME iOS)
set(CMAKE_C_COMPILER cc)
set(CMAKE_CXX_COMPILER c++)
set(CMAKE_C_COMPILER_WORKS ON)
set(CMAKE_CXX_COMPILER_WORKS ON)
# CMake takes a target for iOS only with an SDK folder whose name says so; nothing is read from
# the empty one made here.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/iPhoneOS.sdk)
set(CMAKE_OSX_SYSROOT ${CMAKE_BINARY_DIR}/iPhoneOS.sdk)
# Packages are the build machine's, not looked for inside that folder.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE NEVER)
