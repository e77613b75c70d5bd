// Reading commands: whitespace-delimited words, the rest of a line (FEN text,
// result comments), integer arguments, and whole lines (the UCI protocol is
// line by line). Input comes from three places, first to last: a line being
// looked at on its own (a command that arrived during a search and runs at
// once, its arguments on its line), the protocol's lines that arrived during
// a search and wait for the main loop, then standard input.
#ifndef TORVO_FRONTEND_PROTOCOL_INPUT_H
#define TORVO_FRONTEND_PROTOCOL_INPUT_H

constexpr int kWordSize = 256;        // longer words are cut (the rest is dropped)
constexpr int kRestOfLineSize = 100;  // at most 99 characters are kept
constexpr int kLineSize = 1 << 17;    // a UCI line: a "position" with the moves of the longest game

// Next word into word[kWordSize]; false at the end of input.
bool readWord(char* word);
// The rest of the current line (leading blank included, line end consumed),
// at most 99 characters; the excess of a longer line is discarded.
void readRestOfLine(char* text);
// An integer argument. A word that is not a decimal integer is consumed and
// false is returned; so is the end of input.
bool readInteger(int& value);
// The next line into line[kLineSize] without its line end; the excess of a
// longer line is discarded. False at the end of input.
bool readLine(char* line);

// The next line that arrives on standard input, past the waiting lines (a
// search reads with it). False at the end of input.
bool readNewLine(char* line);

// The lines read before standard input (the protocol in use's), or nullptr for none.
class WaitingLines;
void readWaitingLinesFirst(WaitingLines* lines);

// From now until endLineInput, input is text alone; its end is the end of input.
void beginLineInput(const char* text);
void endLineInput();
// What the line input has not read yet.
const char* lineInputLeft();

#endif
