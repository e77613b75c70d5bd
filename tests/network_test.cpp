// The evaluation network: its file's loader and every refusal, the
// accumulator updated move by move against a full refresh over random games
// (castling both ways, Chess960 castling, en passant, every promotion, null
// moves), the search's
// per-ply stack of accumulators, the vector kernels against the plain loop,
// the output against the format's formula, and the strong search with a
// network switched on.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/castling.h"
#include "eval/network/kernels.h"
#include "eval/network/network.h"
#include "frontend/engine/evalfile.h"
#include "search/search.h"
#include "search/strong/neteval.h"
#include "search/strong/state.h"
#include "tests/fixtures.h"

namespace {

using network::SimdPath;

// A network of random weights from a fixed seed: small enough that the
// accumulators stay mostly inside [0, QA], with some above and below.
Network randomNetwork(int hidden, network::Activation activation, unsigned seed) {
    // mt19937's numbers are the same everywhere; uniform_int_distribution's are not (the
    // WebAssembly build's library maps them otherwise), so the range is taken by hand.
    std::mt19937 rng(seed);
    auto uniform = [&](int low, int high) { return low + int(rng() % std::uint32_t(high - low + 1)); };
    Network net;
    net.hidden = hidden;
    net.activation = activation;
    net.qa = 255;
    net.qb = 64;
    net.scale = 400;
    for (int i = 0; i < network::kInputs * hidden; ++i) net.weights.push_back(std::int16_t(uniform(-40, 40)));
    for (int i = 0; i < hidden; ++i) net.biases.push_back(std::int16_t(uniform(-100, 200)));
    for (int i = 0; i < 2 * hidden; ++i) net.output.push_back(std::int16_t(uniform(-127, 127)));
    net.outputBias = uniform(-5000, 5000);
    return net;
}

// The format's definition, written out plainly: 16-bit sums, the activation, 64-bit output.
std::int64_t referenceEvaluation(const Network& net, const Position& p) {
    const int n = net.hidden;
    std::vector<std::int16_t> acc[2];
    for (int side = White; side <= Black; ++side) {
        acc[side] = net.biases;
        for (int c = White; c <= Black; ++c)
            for (int t = Pawn; t <= King; ++t)
                for (int s = 0; s < 64; ++s)
                    if (p.pieces[t][c] & squareBit[s])
                        for (int j = 0; j < n; ++j)
                            acc[side][j] =
                                std::int16_t(acc[side][j] + net.weights[featureIndex(side, c, t, s) * n + j]);
    }
    auto act = [&](std::int64_t x) {
        x = x < 0 ? 0 : x > net.qa ? net.qa : x;
        return net.activation == network::SquaredClippedRelu ? x * x : x;
    };
    std::int64_t v = 0;
    for (int j = 0; j < n; ++j) v += net.output[j] * act(acc[p.side][j]) + net.output[n + j] * act(acc[p.side ^ 1][j]);
    const std::int64_t sum =
        net.activation == network::SquaredClippedRelu ? v / net.qa + net.outputBias : v + net.outputBias;
    return sum * net.scale / (std::int64_t(net.qa) * net.qb);
}

bool sameAccumulator(const Network& net, const Accumulator& a, const Accumulator& b) {
    for (int side = White; side <= Black; ++side)
        for (int j = 0; j < net.hidden; ++j)
            if (a.values[side][j] != b.values[side][j]) return false;
    return true;
}

// Starting positions with both castlings for both sides, pawns one step from
// promoting (with and without a capture) and en passant captures to come.
const char* const kGameStarts[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/1P4P1/8/2pP4/5pP1/8/1p4p1/R3K2R w KQkq c6 0 1",
    "r3k2r/pPp3pP/8/8/8/8/PpP3Pp/R3K2R b KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "2r1k2r/1P6/8/3pP3/8/8/6p1/R3K2R w KQk d6 0 1",
};

// Chess960 starts whose castlings put the king or the rook on the other's
// square, leave the king or the rook where it is, or take an inner rook.
const char* const kChess960GameStarts[] = {
    "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w KQkq - 0 1",      // king b1, rook a1
    "4rkr1/pppppppp/8/8/8/8/PPPPPPPP/4RKR1 w KQkq - 0 1",    // rooks beside the king
    "r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w KQkq - 0 1",      // king on its target
    "3rkr2/pppppppp/8/8/8/8/PPPPPPPP/3RKR2 b KQkq - 0 1",    // rooks on their targets
    "2rk2r1/pppppppp/8/8/8/8/PPPPPPPP/2RK2R1 w KQkq - 0 1",  // rooks on the king's targets
    "1r4rk/pppppppp/8/8/8/8/PPPPPPPP/1R4RK w Gg - 0 1",      // inner rooks
};

struct MoveKinds {
    int kingSideCastles = 0, queenSideCastles = 0, enPassants = 0, promotions[7] = {};
    // Chess960 castlings where the king stays, or king or rook lands where the other stood.
    int kingStays = 0, squaresShared = 0;
};

void countKind(MoveKinds& kinds, Move m) {
    if (isCastlingMove(m)) ++(castlingWing(m) == kKingSide ? kinds.kingSideCastles : kinds.queenSideCastles);
    if (isCastlingMove(m) && moveFrom(m) == moveTo(m)) ++kinds.kingStays;
    if (isCastlingMove(m) && (moveTo(m) == castlingRookFrom(m) || castlingRookTo(m) == moveFrom(m)))
        ++kinds.squaresShared;
    if (moveCaptured(m) == EnPassantPawn) ++kinds.enPassants;
    ++kinds.promotions[movePromotion(m)];
}

// Plays random games from every start (Chess960 games with chess960); calls visit(board, move
// made, side that made it) after every move (a null move now and then, as the search makes them:
// m == 0).
template <std::size_t Starts, typename Visit>
MoveKinds playRandomGames(const char* const (&starts)[Starts], bool chess960, int gamesPerStart, int maxPlies,
                          Visit visit) {
    std::mt19937 rng(20240517);
    MoveKinds kinds;
    for (const char* start : starts) {
        for (int game = 0; game < gamesPerStart; ++game) {
            EXPECT_TRUE(setPosition(start, chess960));
            for (int ply = 0; ply < maxPlies; ++ply) {
                MoveEntry moves[kMaxMovesPerPly];
                const int count = generateMoves(pos, moves);
                std::vector<Move> legal;
                for (int i = 0; i < count; ++i)
                    if (isLegal(pos, moves[i].move)) legal.push_back(moves[i].move);
                if (legal.empty() || ply + 2 >= kHistoryCapacity) break;
                const int mover = pos.side;
                if (!pos.inCheck && rng() % 16 == 0) {
                    makeNullMove(testBoard);
                    visit(testBoard, Move(0), mover);
                    continue;
                }
                // Castling, en passant and promotions, when there are any, are chosen more often.
                Move m = legal[rng() % legal.size()];
                for (Move c : legal)
                    if ((movePromotion(c) || moveCaptured(c) == EnPassantPawn || isCastlingMove(c)) && rng() % 3 == 0)
                        m = c;
                countKind(kinds, m);
                EXPECT_TRUE(makeMove(testBoard, m));
                visit(testBoard, m, mover);
            }
        }
    }
    return kinds;
}

class NetworkTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initEngineTables(); }
};

TEST_F(NetworkTest, Crc32IsTheZlibChecksum) {
    const char text[] = "123456789";
    EXPECT_EQ(crc32Of(reinterpret_cast<const std::uint8_t*>(text), 9), 0xCBF43926u);
}

TEST_F(NetworkTest, LoadsWhatItWritesAndRefusesEveryCorruption) {
    const Network net = randomNetwork(32, network::SquaredClippedRelu, 7);
    const std::vector<std::uint8_t> good = networkBytes(net);
    ASSERT_EQ(good.size(), networkFileSize(32));
    Network loaded;
    std::string reason;
    ASSERT_TRUE(loadNetwork(good.data(), good.size(), loaded, reason)) << reason;
    EXPECT_EQ(loaded.hidden, 32);
    EXPECT_EQ(loaded.activation, network::SquaredClippedRelu);
    EXPECT_EQ(loaded.weights, net.weights);
    EXPECT_EQ(loaded.biases, net.biases);
    EXPECT_EQ(loaded.output, net.output);
    EXPECT_EQ(loaded.outputBias, net.outputBias);

    // A header field set to a value, with the checksum made right again (only the field is wrong).
    auto withField = [&](std::size_t offset, std::uint32_t value) {
        std::vector<std::uint8_t> b = good;
        for (int k = 0; k < 4; ++k) b[offset + k] = std::uint8_t(value >> (8 * k));
        const std::uint32_t crc = crc32Of(b.data(), b.size() - 4);
        for (int k = 0; k < 4; ++k) b[b.size() - 4 + k] = std::uint8_t(crc >> (8 * k));
        return b;
    };
    std::vector<std::uint8_t> badMagic = good, badChecksum = good, truncated = good, longer = good;
    badMagic[7] = '2';
    badChecksum[1000] ^= 1;
    truncated.pop_back();
    longer.push_back(0);
    const struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "bad magic"},
        {"bad magic", badMagic, "bad magic"},
        {"header cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 20), "truncated header"},
        {"version 2", withField(8, 2), "unknown version 2"},
        {"767 inputs", withField(12, 767), "inputs 767"},
        {"hidden size 24", withField(16, 24), "hidden size 24"},
        {"hidden size 0", withField(16, 0), "hidden size 0"},
        {"hidden size 2048", withField(16, 2048), "hidden size 2048"},
        {"activation 2", withField(20, 2), "unknown activation 2"},
        {"QA 0", withField(24, 0), "QA 0"},
        {"QA 40000", withField(24, 40000), "QA 40000"},
        {"QB -1", withField(28, std::uint32_t(-1)), "QB -1"},
        {"scale 0", withField(32, 0), "scale 0"},
        {"reserved 1", withField(36, 1), "reserved"},
        {"hidden size 16 for a file of 32", withField(16, 16), "wrong size"},
        {"hidden size 48 for a file of 32", withField(16, 48), "truncated"},
        {"last byte missing", truncated, "truncated"},
        {"a byte too many", longer, "wrong size"},
        {"a weight's bit flipped", badChecksum, "bad checksum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Network out = loaded;
        reason.clear();
        EXPECT_FALSE(loadNetwork(c.bytes.data(), c.bytes.size(), out, reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(out.weights, net.weights);  // untouched
    }
}

// The embedded network loads, and counts material (it is a placeholder).
TEST_F(NetworkTest, TheEmbeddedNetworkCountsMaterial) {
    Network net;
    std::string reason;
    ASSERT_TRUE(networkNamed(kEmbeddedNetworkName, net, reason)) << reason;
    EXPECT_EQ(net.hidden, 128);
    const struct {
        const char* fen;
        int score;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
        {"4k3/8/8/8/8/8/8/QQQ1K3 w - - 0 1", 2700},
        {"4k3/8/8/8/8/8/8/QQQ1K3 b - - 0 1", -2700},
        {"4k3/pppp4/8/8/8/8/8/RN2K3 w - - 0 1", 400},
        {"4k3/ppp5/8/8/8/8/8/B3K3 b - - 0 1", 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(setPosition(c.fen)) << c.fen;
        EXPECT_EQ(evaluateNetwork(net, pos), c.score) << c.fen;
    }
}

namespace {
// One accumulator carried through random games by the moves made, and a
// refresh of every position reached to compare it with.
struct UpdatedAccumulator {
    const Network& net;
    Accumulator incremental{}, fresh{}, next{};
    bool started = false;
    int positions = 0;

    // After m (by mover) made on b: whether the updated accumulator equals a refresh of b.
    bool equalsRefreshAfter(const Board& b, Move m, int mover) {
        if (!started || recordCount(b) == 1) {
            // A new game: its first position's accumulator from the board before the move.
            Position before = b.undo[-1];
            refreshAccumulator(net, before, incremental);
            started = true;
        }
        updateAccumulator(net, incremental, next, m, mover);
        incremental = next;
        refreshAccumulator(net, b.pos, fresh);
        ++positions;
        return sameAccumulator(net, incremental, fresh);
    }
};
}  // namespace

TEST_F(NetworkTest, UpdatedAccumulatorEqualsARefreshOverRandomGames) {
    for (network::Activation activation : {network::ClippedRelu, network::SquaredClippedRelu}) {
        const Network net = randomNetwork(64, activation, 11 + activation);
        UpdatedAccumulator updated{net};
        const MoveKinds kinds = playRandomGames(kGameStarts, false, 60, 80, [&](const Board& b, Move m, int mover) {
            ASSERT_TRUE(updated.equalsRefreshAfter(b, m, mover)) << "after " << m << " in " << updated.positions;
            ASSERT_EQ(networkOutput(net, updated.incremental, b.pos.side), referenceEvaluation(net, b.pos));
        });
        EXPECT_GT(updated.positions, 5000);
        EXPECT_GT(kinds.kingSideCastles, 10);
        EXPECT_GT(kinds.queenSideCastles, 10);
        EXPECT_GT(kinds.enPassants, 10);
        for (int piece : {Knight, Bishop, Rook, Queen}) EXPECT_GT(kinds.promotions[piece], 10) << piece;
    }
}

// Chess960 castling: the king may stay, king and rook may land on each
// other's squares; the inputs that leave and arrive are still the four of the
// king and the rook.
TEST_F(NetworkTest, UpdatedAccumulatorEqualsARefreshAfterChess960Castling) {
    const Network net = randomNetwork(64, network::ClippedRelu, 23);
    UpdatedAccumulator updated{net};
    const MoveKinds kinds = playRandomGames(kChess960GameStarts, true, 40, 40, [&](const Board& b, Move m, int mover) {
        ASSERT_TRUE(updated.equalsRefreshAfter(b, m, mover)) << "after " << m;
    });
    EXPECT_GT(kinds.kingSideCastles, 10);
    EXPECT_GT(kinds.queenSideCastles, 10);
    EXPECT_GT(kinds.kingStays, 5);
    EXPECT_GT(kinds.squaresShared, 10);
}

// The search's stack: accumulators derived lazily, over plies skipped, equal a refresh.
TEST_F(NetworkTest, TheSearchStackDerivesEveryPlyFromTheNearestOneBefore) {
    const Network net = randomNetwork(32, network::ClippedRelu, 5);
    auto stack = std::make_unique<NetworkStack>();
    std::mt19937 rng(3);
    int ply = 0, evaluated = 0;
    playRandomGames(kGameStarts, false, 10, 60, [&](const Board& b, Move m, int) {
        if (recordCount(b) == 1 || ply >= kMaxPly - 1) {
            *stack = NetworkStack{};
            ply = 0;
            // The position before the move, evaluated or not.
            if (rng() % 2) networkEvaluation(*stack, net, b.undo[-1], 0);
        }
        stack->moves[ply] = m;
        stack->computed[ply + 1] = false;
        ++ply;
        if (rng() % 3 == 0) return;  // this ply is not evaluated
        ++evaluated;
        const std::int64_t expected = referenceEvaluation(net, b.pos);
        ASSERT_EQ(networkEvaluation(*stack, net, b.pos, ply), expected) << "ply " << ply;
    });
    EXPECT_GT(evaluated, 1000);
}

// Every vector version gives the plain loop's integers: the 16-bit update (wrapping) and the
// 64-bit dot product of both activations, on random lanes of the whole range and on the
// accumulators of game positions.
TEST_F(NetworkTest, VectorKernelsGiveThePlainLoopsIntegers) {
    const network::Kernels& plain = network::kernelsFor(SimdPath::Plain);
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> any16(-32768, 32767);
    constexpr int n = 1024;
    std::vector<std::int16_t> in(n), a(n), b(n), c(n), w(n), outPlain(n), outPath(n);
    int pathsTried = 0;
    for (SimdPath path : {SimdPath::Sse2, SimdPath::Avx2, SimdPath::Wasm128}) {
        if (!network::simdPathAvailable(path)) continue;
        ++pathsTried;
        SCOPED_TRACE(network::simdPathName(path));
        const network::Kernels& k = network::kernelsFor(path);
        for (int round = 0; round < 200; ++round) {
            for (int i = 0; i < n; ++i) {
                in[i] = std::int16_t(any16(rng));
                a[i] = std::int16_t(any16(rng));
                b[i] = std::int16_t(any16(rng));
                c[i] = std::int16_t(any16(rng));
                w[i] = std::int16_t(round % 5 == 0 ? (i % 2 ? -32768 : 32767) : any16(rng));
            }
            const std::int16_t* adds[2] = {a.data(), b.data()};
            const std::int16_t* subs[2] = {c.data(), b.data()};
            const int size = 16 * (1 + round % 64);
            plain.update(outPlain.data(), in.data(), adds, 2, subs, 1 + round % 2, size);
            k.update(outPath.data(), in.data(), adds, 2, subs, 1 + round % 2, size);
            ASSERT_EQ(outPlain, outPath);
            for (std::int16_t qa : {std::int16_t(255), std::int16_t(32767), std::int16_t(1)})
                for (network::Activation act : {network::ClippedRelu, network::SquaredClippedRelu})
                    ASSERT_EQ(plain.dot(in.data(), w.data(), size, qa, act), k.dot(in.data(), w.data(), size, qa, act))
                        << "qa " << qa << " activation " << act;
        }
        const Network net = randomNetwork(256, network::ClippedRelu, 21);
        Accumulator acc;
        playRandomGames(kGameStarts, false, 4, 60, [&](const Board& board, Move, int) {
            refreshAccumulator(net, board.pos, acc);
            for (int side = White; side <= Black; ++side)
                for (network::Activation act : {network::ClippedRelu, network::SquaredClippedRelu})
                    ASSERT_EQ(plain.dot(acc.values[side], net.output.data(), 256, 255, act),
                              k.dot(acc.values[side], net.output.data(), 256, 255, act));
        });
    }
#if defined(__x86_64__) || defined(__i386__) || defined(__wasm_simd128__)
    EXPECT_GT(pathsTried, 0);  // SSE2 at least on x86, WebAssembly's SIMD in its build
#endif
#if defined(__wasm_simd128__)
    EXPECT_EQ(network::activeSimdPath(), SimdPath::Wasm128);
#endif
}

class NetworkSearch : public NetworkTest {
  protected:
    void SetUp() override {
        limits = SearchLimits{};
        limits.method = SearchMethod::Strong;
        limits.timeBudgetMs = 3600000;
        limits.network = &net;
        resizeEngineTable(1u << 16);
        engineSearch().setReporter(nullptr);
        engineSearch().setInputHook(nullptr);
    }
    Network net = randomNetwork(128, network::ClippedRelu, 1);
    SearchLimits limits;
};

TEST_F(NetworkSearch, FindsMatesInOne) {
    const char* const mates[] = {
        "7k/5Q2/6K1/8/8/8/8/8 w - - 0 1",
        "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",
        "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    };
    for (const char* fen : mates) {
        SCOPED_TRACE(fen);
        ASSERT_TRUE(setPosition(fen));
        limits.maxDepth = 4;
        const SearchResult r = engineSearch().think(testBoard, limits);
        EXPECT_EQ(r.score, kMateScore - 1);
        ASSERT_TRUE(makeMove(testBoard, r.bestMove));
        MoveEntry moves[kMaxMovesPerPly];
        int legal = 0;
        const int count = generateMoves(pos, moves);
        for (int i = 0; i < count; ++i) legal += isLegal(pos, moves[i].move);
        EXPECT_TRUE(pos.inCheck && legal == 0);
    }
}

// A game of the network's searches against each other: every move legal, the same game
// when played again (the searches are reproducible).
TEST_F(NetworkSearch, PlaysLegalMovesReproducibly) {
    std::vector<Move> games[2];
    for (std::vector<Move>& game : games) {
        ASSERT_TRUE(setPosition(kGameStarts[3]));
        for (int ply = 0; ply < 30; ++ply) {
            resizeEngineTable(1u << 16);
            limits.maxDepth = 6;
            const SearchResult r = engineSearch().think(testBoard, limits);
            if (!r.bestMove) break;
            ASSERT_TRUE(isLegal(pos, r.bestMove)) << ply;
            EXPECT_GT(r.score, -kMateBound - 100);
            game.push_back(r.bestMove);
            ASSERT_TRUE(makeMove(testBoard, r.bestMove));
        }
    }
    EXPECT_GE(games[0].size(), 20u);
    EXPECT_EQ(games[0], games[1]);
}

}  // namespace
