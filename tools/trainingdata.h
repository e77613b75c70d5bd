// The training data file of the evaluation network: a 32-byte header (the
// magic TORVODAT, version 1, the record size 32, the record count and the
// number of complete games) and one fixed-size 32-byte record per kept
// position (the pieces packed along the occupancy, the search's score and the
// game's result for the side to move, side, castling, en passant, half-move
// clock and ply). Every integer is little-endian; the README's table is the
// reference. The writer appends a game's records whole and only then rewrites
// the counts, so a killed writer leaves a file whose counts still describe a
// run of complete games; readers trust the counts and ignore what follows.
#ifndef TORVO_TOOLS_TRAININGDATA_H
#define TORVO_TOOLS_TRAININGDATA_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/position.h"

constexpr char kDataMagic[8] = {'T', 'O', 'R', 'V', 'O', 'D', 'A', 'T'};
constexpr std::uint32_t kDataVersion = 1;
constexpr std::size_t kDataHeaderBytes = 32;
constexpr std::size_t kDataRecordBytes = 32;
// Where the counts lie in the header (records, then games).
constexpr std::size_t kDataCountsOffset = 16;
// The counters a record holds at their ends.
constexpr int kMaxRecordedFifty = 255;
constexpr int kMaxRecordedPly = 65535;
constexpr int kMaxRecordedScore = 32767;
// The most pieces a record packs (4 bits each in 16 bytes).
constexpr int kMaxRecordedPieces = 32;

// A game's result for one side, as a record holds it.
enum : int { kResultLoss = 0, kResultDraw = 1, kResultWin = 2 };

using PackedRecord = std::array<std::uint8_t, kDataRecordBytes>;
using PackedHeader = std::array<std::uint8_t, kDataHeaderBytes>;

// One kept position as the file holds it.
struct TrainingSample {
    Position pos;
    int score = 0;   // centipawns, for the side to move
    int result = 0;  // kResultLoss, kResultDraw or kResultWin for the side to move
    int ply = 0;     // of the game (0: its first position)
};

struct DataHeader {
    std::uint64_t records = 0;
    std::uint64_t games = 0;
};

// The record of pos (at most kMaxRecordedPieces pieces); the score is held to
// an i16, the clock and the ply at their ends.
PackedRecord packRecord(const Position& pos, int score, int result, int ply);
// The position and the numbers of a record; false when the bytes do not make
// a position a game can reach (or a result or a nibble out of range). Needs
// the attack and key tables.
bool unpackRecord(const std::uint8_t* bytes, TrainingSample& out);

PackedHeader packHeader(const DataHeader& header);
// The counts of a header; false with the reason in error when the magic, the
// version or the record size is not this format's.
bool unpackHeader(const std::uint8_t* bytes, DataHeader& out, std::string& error);

// Writes a training data file game by game.
class TrainingDataWriter {
  public:
    TrainingDataWriter() = default;
    ~TrainingDataWriter();
    TrainingDataWriter(const TrainingDataWriter&) = delete;
    TrainingDataWriter& operator=(const TrainingDataWriter&) = delete;

    // A new file at path (an existing one is replaced), with no records yet.
    bool create(const std::string& path, std::string& error);
    // Goes on with the file at path: it is cut back to the records its counts
    // hold (a writer killed within a game leaves more). A missing file, or one
    // shorter than a header (killed before the header was written), is made
    // afresh; a file of another kind, or one shorter than its counts say, is
    // refused.
    bool resume(const std::string& path, std::string& error);
    // Appends records, then rewrites the counts with `games` more complete
    // games (one game's records; the merge copies a slice in blocks and
    // counts its games with the last).
    bool addGames(const std::vector<PackedRecord>& records, std::uint64_t games, std::string& error);
    bool close(std::string& error);
    const DataHeader& header() const { return header_; }

  private:
    bool writeCounts(std::string& error);

    std::FILE* file_ = nullptr;
    std::string path_;
    DataHeader header_;
};

// Reads a training data file: the records its counts hold.
class TrainingDataReader {
  public:
    TrainingDataReader() = default;
    ~TrainingDataReader();
    TrainingDataReader(const TrainingDataReader&) = delete;
    TrainingDataReader& operator=(const TrainingDataReader&) = delete;

    // False with the reason when the file cannot be read, its header is not
    // this format's, or it is shorter than its record count says.
    bool open(const std::string& path, std::string& error);
    const DataHeader& header() const { return header_; }
    // Bytes after the counted records (a writer killed within a game).
    std::uint64_t extraBytes() const { return extraBytes_; }
    // The next record's bytes; false after the last counted one (or on a read error).
    bool nextRaw(PackedRecord& out);
    // The next record unpacked; false after the last one or when a record
    // does not unpack (error() then says which).
    bool next(TrainingSample& out);
    const std::string& error() const { return error_; }

  private:
    std::FILE* file_ = nullptr;
    DataHeader header_;
    std::uint64_t read_ = 0, extraBytes_ = 0;
    std::string error_;
};

#endif
