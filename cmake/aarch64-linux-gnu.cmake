# Cross build for arm64 (aarch64) Linux with Debian's g++-aarch64-linux-gnu.
# Libraries for arm64 come from Debian's arm64 packages through multiarch
# (dpkg --add-architecture arm64; libmpfr-dev:arm64, libgtest-dev:arm64,
# ...), in /usr/lib/aarch64-linux-gnu. Tests and test discovery run the
# arm64 programs under qemu-user. scripts/bootstrap arm64 sets it all up.
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DBRACKWOOD_UI=OFF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Programs (moc, python) are the build machine's; libraries and headers
# only the arm64 ones.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# pkg-config reads the arm64 libraries' files (the window's libwayland-client).
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# The arm64 dynamic loader and libc are those of libc6:arm64 (multiarch).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
