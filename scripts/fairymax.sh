#!/bin/sh
# Debian's Fairy-Max (5.0b) for matches under xboard: the same program, but the line "computer"
# never reaches it. xboard sends that line when both players are engines, and Fairy-Max
# crashes on it about every other time (a segmentation fault on reading it, in any position);
# the line only tells it that its opponent is a program, which it does not need to know.
# Interrupts are ignored, as Fairy-Max ignores them itself, so that xboard's SIGINT cannot end
# the filter and leave the engine without its input.
trap '' INT
grep --line-buffered -v -x 'computer' | exec fairymax "$@"
