# An Android target as far as this tree's configure sees one, with the build machine's compilers
# and libraries standing in for the NDK's (CMAKE_SYSTEM_VERSION 1 keeps CMake from looking for
# an NDK): enough to check what the configure picks for Android, not to make an Android build.
set(CMAKE_SYSTEM_NAME Android)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_C_COMPILER cc)
set(CMAKE_CXX_COMPILER c++)
