#include "frontend/output/diagram.h"

#include <cinttypes>
#include <cstdio>

#include "core/position.h"

void showBoard(const Position& pos) {
    static const char kLetters[2][7] = {{'*', 'P', 'N', 'B', 'R', 'Q', 'K'}, {'*', 'p', 'n', 'b', 'r', 'q', 'k'}};
    const char* border = "  +---+---+---+---+---+---+---+---+\n";
    std::printf("\n%s", border);
    for (int rank = 7; rank >= 0; --rank) {
        std::printf("%d | ", rank + 1);
        for (int file = 0; file < 8; ++file) {
            int sq = 8 * rank + file;
            char letter = 0;
            for (int p = Pawn; p <= King && !letter; ++p)
                for (int c = White; c <= Black && !letter; ++c)
                    if (pos.pieces[p][c] & squareBit[sq]) letter = kLetters[c][p];
            if (letter)
                std::printf("%c | ", letter);
            else
                std::fputs("  | ", stdout);
        }
        std::printf("\n%s", border);
    }
    std::fputs("    a   b   c   d   e   f   g   h\n\n", stdout);
    std::fputs(pos.side == White ? "Mueven las blancas.\n" : "Mueven las negras.\n", stdout);
    std::printf("Permisos de enroque: %s%s%s%s\n", (pos.castling & 1) ? "K" : "", (pos.castling & 2) ? "Q" : "",
                (pos.castling & 4) ? "k" : "", (pos.castling & 8) ? "q" : "");
    std::fputs("Captura al paso: ", stdout);
    if (pos.epSquare != NoSquare) std::printf("%c%c", 'a' + fileOf(pos.epSquare), '1' + rankOf(pos.epSquare));
    std::printf("\nRegla cincuenta movimientos (semijugadas): %d\n", pos.fifty);
    std::printf("Jugada: %d\n", pos.moveNumber);
    std::printf("Movimientos realizados: %d\n", pos.movesMade);
    std::printf("Clave hash: %" PRIx64 "\n\n", pos.key);
}
