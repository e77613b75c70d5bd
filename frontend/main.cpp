// Program entry.
#include "frontend/loop.h"

int main(int argc, char** argv) { return runEngine(argc, argv); }
