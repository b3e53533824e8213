# arm64 Linux through Debian's multiarch packages: the cross compilers of
# crossbuild-essential-arm64 and the :arm64 libraries beside the build machine's own (their
# .pc files in /usr/lib/aarch64-linux-gnu/pkgconfig, read by the cross pkg-config). Target
# programs run under qemu-user, whose arm64 loader and libraries are those same packages, so
# no binfmt registration is needed.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# Programs the build runs (Python, the content tools) are the build machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
