// The evaluation network the engine uses: the one embedded in the program
// (eval/network/default.tnn, a placeholder until a trained network is
// accepted) until the EvalFile option names a file; a file that cannot be
// read or is no valid network is refused, and the network in use stays.
#ifndef TORVO_FRONTEND_ENGINE_EVALFILE_H
#define TORVO_FRONTEND_ENGINE_EVALFILE_H

#include <string>

#include "eval/network/network.h"

// The EvalFile value that stands for the embedded network (and its default).
extern const char* const kEmbeddedNetworkName;

// The network in use, and its name (kEmbeddedNetworkName or the file's).
const Network& currentNetwork();
const std::string& currentNetworkName();

// Reads a network file into out; false with the reason (the file cannot be
// opened or read, or what loadNetwork finds wrong).
bool readNetworkFile(const std::string& path, Network& out, std::string& reason);

// The network that a name gives (kEmbeddedNetworkName or empty: the embedded
// one), into out; false with the reason.
bool networkNamed(const std::string& name, Network& out, std::string& reason);

// Makes the named network the one in use (after every search has ended);
// returns the trouble to report when it is refused, or nothing.
std::string useNetworkNamed(const std::string& name);

#endif
