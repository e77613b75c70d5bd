// The protocol in use: the Spanish console, where the run starts, xboard
// (protocol 2) or UCI, which last for the rest of the run once entered. Each
// is one object that owns its command table, the lines that wait during a
// search, what listens to input during a search and the reporter of the
// search's thinking, and says in its own words what the engine and the game
// tell (ProtocolWords). The main loop chooses one from the program's
// arguments and runs it; the console hands over to xboard or UCI on their
// word. And whether the run is ending: "quit", "adios" or the end of input,
// in any protocol, even during a search.
#ifndef TORVO_FRONTEND_PROTOCOL_PROTOCOL_H
#define TORVO_FRONTEND_PROTOCOL_PROTOCOL_H

#include "frontend/output/protocolwords.h"
#include "search/report.h"

class Protocol : public ProtocolWords {
  public:
    // The start of its use: its state as new, its waiting lines read first.
    virtual void enter() = 0;
    // One round of the main loop; false when the run ends.
    virtual bool runTurn() = 0;
    // The end of the run (the console says goodbye); the exit status.
    virtual int finish() { return 0; }
    // At start-up, once chosen: the console greets the person.
    virtual void greet() {}
    // Input while the engine searches.
    virtual void listen() = 0;
    // The search's thinking, in the protocol's lines.
    virtual SearchReporter& reporter() = 0;
};

Protocol& consoleProtocol();
Protocol& xboardProtocol();
Protocol& uciProtocol();

// Enters protocol: from now on it is the protocol in use.
void useProtocol(Protocol& protocol);
// The protocol in use (the console until another is entered).
Protocol& activeProtocol();
// Start-up: every search listens to input and reports its thinking through
// the protocol in use, whichever it is when the search runs.
void listenAndReportThroughProtocol();

// The run ends as soon as the command or the search at hand has.
void requestQuit();
bool quitRequested();
// Start-up: the run goes on.
void resetQuit();

#endif
