// What each operating system's file (platform_posix.cpp, platform_windows.cpp,
// platform_wasm.cpp; CMake builds exactly one of them) gives the shared input
// code of platform_input.cpp. Private to core/.
#ifndef TORVO_CORE_PLATFORM_SYSTEM_H
#define TORVO_CORE_PLATFORM_SYSTEM_H

#include <cstddef>

// The answers of systemTryRead besides a byte count.
constexpr int kSystemInputEnded = -1;      // the input has ended
constexpr int kSystemInputSignalled = -2;  // input is waiting but cannot be taken without blocking

// Reads at least one byte of standard input into dest (room bytes free),
// blocking until there is one; kSystemInputEnded at the end of input.
int systemRead(char* dest, int room);
// Takes what standard input already holds into dest without blocking: the
// number of bytes taken (0 when nothing waits), or one of the answers above.
int systemTryRead(char* dest, int room);

#endif
