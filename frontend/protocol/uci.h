// The Universal Chess Interface: the command lines a UCI GUI sends ("uci",
// "isready", "setoption", "ucinewgame", "position", "go", "stop", "ponderhit",
// "quit", and "book", which lists the book moves of the position), the
// engine's options, the time rules of "go", and what the engine answers. The
// mode lasts for the rest of the run once entered.
#ifndef TORVO_FRONTEND_PROTOCOL_UCI_H
#define TORVO_FRONTEND_PROTOCOL_UCI_H

// Switches to UCI (uciProtocol(), protocol.h). From the console the reply to "uci" follows at once, on a
// fresh line; with the "uci" argument the engine waits for the GUI's "uci".
void enterUciMode(bool answerUci);
// Reads and executes the next command line (one kept from a search first);
// false on "quit" or at the end of input.
bool runUciCommand();

#endif
