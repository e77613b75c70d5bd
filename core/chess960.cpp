#include "core/chess960.h"

#include <cctype>
#include <cstring>

namespace {
constexpr int kFiles = 8;
// Scharnagl's digits: the light-squared bishop's place (b, d, f, h), the
// dark-squared bishop's (a, c, e, g), the queen's among the six free files,
// then the knights' pair among the five left; rook, king, rook fill the rest.
constexpr int kBishopPlaces = 4, kQueenPlaces = 6;
constexpr int kKnightPairs[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};

// Puts `piece` on the free file that is the `index`-th (from 0) still free.
void placeOnFree(char (&rank)[9], int index, char piece) {
    for (int file = 0; file < kFiles; ++file)
        if (rank[file] == ' ' && index-- == 0) {
            rank[file] = piece;
            return;
        }
}
}  // namespace

bool chess960BackRank(int number, char (&rank)[9]) {
    if (number < 0 || number >= kChess960PositionCount) return false;
    char r[9] = "        ";
    int n = number;
    r[2 * (n % kBishopPlaces) + 1] = 'B';
    n /= kBishopPlaces;
    r[2 * (n % kBishopPlaces)] = 'B';
    n /= kBishopPlaces;
    placeOnFree(r, n % kQueenPlaces, 'Q');
    n /= kQueenPlaces;
    // The farther knight first: the nearer one's place among the free files stays the same.
    placeOnFree(r, kKnightPairs[n][1], 'N');
    placeOnFree(r, kKnightPairs[n][0], 'N');
    placeOnFree(r, 0, 'R');
    placeOnFree(r, 0, 'K');
    placeOnFree(r, 0, 'R');
    std::memcpy(rank, r, sizeof r);
    return true;
}

bool chess960StartFen(int number, char* fen) {
    char white[9];
    if (!chess960BackRank(number, white)) return false;
    char black[9];
    for (int file = 0; file < kFiles + 1; ++file)
        black[file] = char(std::tolower(static_cast<unsigned char>(white[file])));
    char text[kChess960FenLength + 1];
    int n = 0;
    const auto put = [&](const char* s) {
        while (*s) text[n++] = *s++;
    };
    put(black);
    put("/pppppppp/8/8/8/8/PPPPPPPP/");
    put(white);
    put(" w KQkq - 0 1");
    text[n] = 0;
    std::memcpy(fen, text, std::size_t(n) + 1);
    return true;
}

int chess960Number(const char* rank) {
    for (int number = 0; number < kChess960PositionCount; ++number) {
        char r[9];
        chess960BackRank(number, r);
        if (std::strncmp(r, rank, kFiles) == 0) return number;
    }
    return -1;
}
