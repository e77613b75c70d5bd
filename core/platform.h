// Everything that differs between operating systems: the clock, standard
// input (blocking reads and the "is input waiting" test) and signals.
#ifndef TORVO_CORE_PLATFORM_H
#define TORVO_CORE_PLATFORM_H

#include <cstddef>

// Unbuffered output, signal set-up; called first thing at start-up.
void platformInit();

// Elapsed wall-clock time in centiseconds from a monotonic clock.
int clockCs();

// Next byte of standard input, blocking; -1 at end of input.
int readInputByte();
// The byte readInputByte would return next, without taking it; -1 at end.
int peekInputByte();

// True when a word (or the end of input) is waiting on standard input.
// Never blocks. Whitespace already received is skipped.
bool inputWaiting();

// The folder the running program was started from, without a trailing
// separator, into out[size]; false when it cannot be told.
bool programDirectory(char* out, std::size_t size);

// From now on input comes from these bytes instead of standard input (tests
// and fuzzing); after the last of them the input ends. Forgets anything read
// but not yet taken.
void setInputFromMemory(const char* data, std::size_t size);

#endif
