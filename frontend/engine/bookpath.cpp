#include "frontend/engine/bookpath.h"

#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "core/platform.h"

bool openBookByName(const char* name) {
    if (openBookFile(name)) return true;
    if (std::strchr(name, '/') || std::strchr(name, '\\')) return false;
    char dir[4096];
    char path[4400];
    if (programDirectory(dir, sizeof dir)) {
        std::snprintf(path, sizeof path, "%s/%s", dir, name);
        if (openBookFile(path)) return true;
        std::snprintf(path, sizeof path, "%s/../share/torvo/%s", dir, name);
        if (openBookFile(path)) return true;
    }
#ifdef TORVO_BOOK_DIR
    std::snprintf(path, sizeof path, "%s/%s", TORVO_BOOK_DIR, name);
    if (openBookFile(path)) return true;
#endif
    return false;
}
