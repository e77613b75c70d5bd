// The engine's name, version and authors, as the banner, the xboard feature
// line, the UCI identification and "--version" print them.
#ifndef TORVO_FRONTEND_OUTPUT_VERSION_H
#define TORVO_FRONTEND_OUTPUT_VERSION_H

constexpr const char* kEngineName = "Torvo Chess";
constexpr const char* kEngineVersion = "1.2.1 ZQ";
constexpr const char* kEngineAuthor = "the Torvo Chess developers";

#endif
