# 32-bit x86 Linux build with the host's multilib g++:
#   cmake -S . -B build-i386 -DCMAKE_TOOLCHAIN_FILE=cmake/i386-linux-gnu.cmake -DTORVO_TESTS=OFF
# SSE2 arithmetic instead of the x87 unit keeps floating-point results (and so printed figures)
# equal to those of the 64-bit builds. Linked statically so that it runs anywhere, qemu-i386 included.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -static")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
