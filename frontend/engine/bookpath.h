// Where the opening book is found: a bare file name is looked for in the
// working directory, then beside the program, then in the data folder of an
// installation (share/torvo next to the bin folder the program is in, or the
// folder the build was configured to install into); a name with a folder in
// it is opened as it is.
#ifndef TORVO_FRONTEND_ENGINE_BOOKPATH_H
#define TORVO_FRONTEND_ENGINE_BOOKPATH_H

// Opens the book called name from the first place that has it; false when
// none has (the book opened before is then closed).
bool openBookByName(const char* name);

#endif
