#include "frontend/output/evalreport.h"

#include <cstdio>
#include <memory>

#include "eval/eval.h"

namespace {
void printLine(const char* label, int value) { std::printf("%s%d\n", label, value); }
}  // namespace

void printEvaluation(const Position& pos) {
    const auto state = std::make_unique<EvalState>();  // its pawn cache is too large for the stack
    const int score = evaluate(pos, *state, false);
    const EvalTerms& t = state->terms;
    printLine("\nMaterial blancas: ", pos.material[White]);
    printLine("Material negras: ", pos.material[Black]);
    printLine("Pcsq blancas; ", t.pcsq[White]);
    printLine("Pcsq negras; ", t.pcsq[Black]);
    printLine("Estructura peones (blancas): ", t.pawnStructure[White]);
    printLine("Estructura peones (negras): ", t.pawnStructure[Black]);
    printLine("Dominio columnas abiertas (blancas): ", t.openFiles[White]);
    printLine("Dominio columnas abiertas (negras): ", t.openFiles[Black]);
    printLine("Bloqueo peones centrales (blancas): ", t.centralBlockade[White]);
    printLine("Bloqueo peones centrales (negras): ", t.centralBlockade[Black]);
    printLine("Seguridad rey (blancas): ", t.kingSafety[White]);
    printLine("Seguridad rey (negras): ", t.kingSafety[Black]);
    printLine("Tropismo (blancas): ", t.tropism[White]);
    printLine("Tropismo (negras): ", t.tropism[Black]);
    printLine("Movilidad piezas (blancas): ", t.mobility[White]);
    printLine("Movilidad piezas (negras): ", t.mobility[Black]);
    printLine("Total: ", t.total);
    std::printf("Valoracion de la posicion : %d\n\n", score);
}
