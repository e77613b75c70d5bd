#include "tools/selfplay.h"

#include <algorithm>
#include <cstdlib>

#include "core/fen.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "tools/san.h"

namespace {
constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// SplitMix64's constants.
constexpr std::uint64_t kGoldenGamma = 0x9e3779b97f4a7c15ULL;
constexpr std::uint64_t kMix1 = 0xbf58476d1ce4e5b9ULL;
constexpr std::uint64_t kMix2 = 0x94d049bb133111ebULL;
// The game board's room: every ply a game may have, and its first position.
constexpr int kGameRecords = kMaxSelfPlayPlies + kMaxRandomPlies + 2;

std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * kMix1;
    z = (z ^ (z >> 27)) * kMix2;
    return z ^ (z >> 31);
}

// Plays `plies` random legal moves on the board; false when a position on the
// way (or at the end) has no legal move.
bool playRandomPlies(Board& board, int plies, GameRandom& random) {
    Move moves[kMaxMovesPerPly];
    for (int i = 0; i < plies; ++i) {
        const int n = legalMoves(board.pos, moves);
        if (n == 0) return false;
        makeMove(board, moves[random.below(n)]);
    }
    return !noLegalMove(board.pos);
}

// A position searched whose record waits for the game's result.
struct Kept {
    Position pos;
    int score;
    int ply;
};

bool keptPosition(const Position& pos, const PositionAnalysis& a) {
    return !pos.inCheck && !moveCaptured(a.best) && !movePromotion(a.best) && std::abs(a.score) <= kMateBound;
}

// How the game on the board has ended by the rules, or false when it goes on.
bool endedByRules(const Board& board, int ply, SelfPlayGame& game) {
    const Position& pos = board.pos;
    if (noLegalMove(pos)) {
        game.end = pos.inCheck ? GameEnd::Mate : GameEnd::Stalemate;
        game.whiteResult = !pos.inCheck ? kResultDraw : pos.side == White ? kResultLoss : kResultWin;
        return true;
    }
    game.whiteResult = kResultDraw;
    if (pos.fifty >= kMaxHalfMoveClock)
        game.end = GameEnd::FiftyMoves;
    else if (repetitions(board, 2) >= 2)
        game.end = GameEnd::Repetition;
    else if (bareMaterial(pos))
        game.end = GameEnd::BareMaterial;
    else if (ply >= kMaxSelfPlayPlies)
        game.end = GameEnd::Length;
    else
        return false;
    return true;
}

AnalysisLimits searchLimits(const SelfPlaySettings& s) {
    AnalysisLimits l;
    l.nodes = std::max(s.maxNodes, s.softNodes);
    l.softNodes = s.softNodes;
    l.threads = 1;
    l.hashMiB = s.hashMiB;
    l.strong = true;
    l.network = s.network;
    return l;
}
}  // namespace

GameRandom::GameRandom(std::uint64_t seed, std::uint64_t game) : state_(mix(seed) ^ mix(game + kGoldenGamma)) {}

std::uint64_t GameRandom::next() {
    state_ += kGoldenGamma;
    return mix(state_);
}

int GameRandom::below(int n) { return int(next() % std::uint64_t(n)); }

SelfPlayer::SelfPlayer(const SelfPlaySettings& settings)
    : settings_(settings), searcher_(searchLimits(settings)), records_(kGameRecords) {}

SelfPlayer::~SelfPlayer() = default;

bool SelfPlayer::ready() const { return searcher_.ready(); }

SelfPlayGame SelfPlayer::play(const std::vector<Position>& openings, std::uint64_t seed, std::uint64_t game) {
    GameRandom random(seed, game);
    Position start;
    if (openings.empty())
        parseFen(kStartFen, start);
    else
        start = openings[std::size_t(random.below(int(openings.size())))];
    const int low = std::clamp(settings_.minRandomPlies, 0, kMaxRandomPlies);
    const int high = std::clamp(settings_.maxRandomPlies, low, kMaxRandomPlies);

    SelfPlayGame out;
    Board board;
    bool opened = false;
    for (int attempt = 0; attempt < kRandomOpeningAttempts && !opened; ++attempt) {
        out.randomPlies = low + random.below(high - low + 1);
        startBoard(board, start, records_.data(), kGameRecords);
        opened = playRandomPlies(board, out.randomPlies, random);
    }
    // Every attempt ended the game: it is played from the opening itself.
    if (!opened) {
        out.randomPlies = 0;
        startBoard(board, start, records_.data(), kGameRecords);
    }

    searcher_.newGame();
    std::vector<Kept> kept;
    int ply = out.randomPlies;
    int winStreak = 0;  // plies in a row beyond kWinScore: positive for White, negative for Black
    int drawStreak = 0;
    for (;;) {
        if (endedByRules(board, ply, out)) break;
        const Position& pos = board.pos;
        const PositionAnalysis a = searcher_.search(board);
        if (!a.best) break;  // no move found: not reached with a legal move on the board
        if (keptPosition(pos, a)) kept.push_back(Kept{pos, a.score, ply});

        const int white = pos.side == White ? a.score : -a.score;
        winStreak = white >= kWinScore    ? std::max(winStreak, 0) + 1
                    : white <= -kWinScore ? std::min(winStreak, 0) - 1
                                          : 0;
        if (std::abs(winStreak) >= kWinPlies) {
            out.end = GameEnd::WinAdjudged;
            out.whiteResult = winStreak > 0 ? kResultWin : kResultLoss;
            break;
        }
        drawStreak = ply >= kDrawFromPly && std::abs(a.score) <= kDrawScore ? drawStreak + 1 : 0;
        if (drawStreak >= kDrawPlies) {
            out.end = GameEnd::DrawAdjudged;
            out.whiteResult = kResultDraw;
            break;
        }
        makeMove(board, a.best);
        ++ply;
    }
    out.plies = ply;
    out.records.reserve(kept.size());
    for (const Kept& k : kept) {
        const int result = k.pos.side == White ? out.whiteResult : kResultWin - out.whiteResult;
        out.records.push_back(packRecord(k.pos, k.score, result, k.ply));
    }
    return out;
}
