// Opening names: the ECO code and name of a position, from the web page's
// table (web/src/openings.tsv, built into the program: one line a position,
// "position TAB ECO TAB name", the position being the first four fields of
// its FEN; the first line of a position names it). A game is named after the
// deepest position of its main line that the table names.
#ifndef TORVO_TOOLS_OPENINGS_H
#define TORVO_TOOLS_OPENINGS_H

#include <string>

#include "tools/pgn.h"

struct OpeningName {
    std::string eco;   // "B20"
    std::string name;  // "Sicilian defence"
};

// The name of the deepest position of the game that the table names; false when it names none.
bool openingOf(const ReplayedGame& game, OpeningName& out);

// Adds the game's ECO and Opening tags when the record has neither (a tag of
// value "?" or empty counts as none, and takes the name in its place); false
// when nothing was added. EPD positions and Chess960 games are not named.
bool addOpeningTags(GameRecord& record, const ReplayedGame& game);

#endif
