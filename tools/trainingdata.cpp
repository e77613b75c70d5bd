/*
 * Turns positions and game results into fixed 32-byte records and back, and keeps the file that
 * holds them behind a counted header. Packing writes fields straight from the position; unpacking
 * goes the long way, rebuilding FEN text and letting parseFen judge it. Both directions share the
 * offsets below and the two little-endian helpers, so the layout does not depend on the machine.
 * The writer is opened by create or resume, takes batches through addGames and ends with close;
 * its header copy moves forward only once the records are flushed. The reader compares the header
 * with the file's size once in open, then serves records in order up to the count.
 */
#include "tools/trainingdata.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/bits.h"
#include "core/fen.h"

namespace {
// Record fields: offsets within the record.
constexpr std::size_t kOccupancyAt = 0;
// Sixteen bytes, two pieces each, which is where the limit of 32 pieces comes from.
constexpr std::size_t kPiecesAt = 8;
constexpr std::size_t kScoreAt = 24;
constexpr std::size_t kResultAt = 26;
constexpr std::size_t kFlagsAt = 27;
constexpr std::size_t kEnPassantAt = 28;
constexpr std::size_t kFiftyAt = 29;
constexpr std::size_t kPlyAt = 30;
// Header fields.
constexpr std::size_t kVersionAt = 8;
constexpr std::size_t kRecordSizeAt = 12;
constexpr std::size_t kRecordsAt = kDataCountsOffset;
constexpr std::size_t kGamesAt = kDataCountsOffset + 8;
// Flags: the side to move in bit 0, the castling rights (1 K, 2 Q, 4 k, 8 q) above it.
constexpr int kCastlingShift = 1;
constexpr int kCastlingMask = 15;
// A nibble is colour * 8 + piece code.
constexpr int kColourNibble = 8;
constexpr int kPieceNibbleMask = 7;

// Writes the low bytes of value, lowest first: 0x1234 in 2 bytes becomes 34 12. Higher bits are
// dropped, so callers bring the value into range first.
void putLittle(std::uint8_t* at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = std::uint8_t(value >> (8 * i));
}

std::uint64_t getLittle(const std::uint8_t* at, int bytes) {
    std::uint64_t v = 0;
    // Each byte is widened before the shift, as a shift by up to 56 would overflow an int.
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t(at[i]) << (8 * i);
    return v;
}

// The nibble of the piece on sq (0 when the square is empty).
int nibbleOn(const Position& pos, int sq) {
    for (int c = White; c <= Black; ++c) {
        const int piece = pieceOn(pos, sq, c);
        if (piece) return c * kColourNibble + piece;
    }
    return 0;
}

// The FEN letters of the nibbles 1..6 (White) and 9..14 (Black).
char fenLetter(int nibble) {
    static const char letters[] = " PNBRQK";
    const char upper = letters[nibble & kPieceNibbleMask];
    // Black's letters are the same ones in lower case: nibble 14 is 8 + 6, so K becomes k.
    return nibble >= kColourNibble ? char(upper - 'A' + 'a') : upper;
}

// Reads errno, so it has to follow the failed C library call before another call can change it.
// The filesystem failures carry their own error_code instead.
std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// The file size the counts imply: 100 records end at byte 32 + 3200 = 3232.
std::uint64_t recordsEnd(const DataHeader& h) { return kDataHeaderBytes + h.records * kDataRecordBytes; }
}  // namespace

PackedRecord packRecord(const Position& pos, int score, int result, int ply) {
    PackedRecord r{};
    const Bitboard occupied = occupancy(pos);
    putLittle(&r[kOccupancyAt], occupied, 8);
    int i = 0;
    // Squares come lowest bit first, and unpackRecord walks the occupancy in the same order, so
    // the n-th nibble needs no square of its own. The bound on i keeps extra pieces from spilling
    // into the score bytes.
    for (Bitboard b = occupied; b && i < kMaxRecordedPieces; b &= b - 1, ++i) {
        const int nibble = nibbleOn(pos, lowestSquare(b));
        // The even piece takes the low half and the odd one the high half: a white pawn (1)
        // followed by a black king (14) gives 0xE1. The OR relies on the record starting as zeros.
        r[kPiecesAt + std::size_t(i / 2)] |= std::uint8_t(i % 2 ? nibble << 4 : nibble);
    }
    const int held = std::clamp(score, -kMaxRecordedScore, kMaxRecordedScore);
    // Stored as two's complement: -5 becomes 0xFFFB, bytes FB FF.
    putLittle(&r[kScoreAt], std::uint16_t(std::int16_t(held)), 2);
    r[kResultAt] = std::uint8_t(result);
    // Black to move with White's two rights (1 + 2) gives 1 | 3 << 1 = 7.
    r[kFlagsAt] = std::uint8_t(pos.side | (pos.castling & kCastlingMask) << kCastlingShift);
    // Files are stored from 1, leaving 0 for no en passant square. The rank follows from the side
    // to move.
    r[kEnPassantAt] = std::uint8_t(pos.epSquare == NoSquare ? 0 : fileOf(pos.epSquare) + 1);
    r[kFiftyAt] = std::uint8_t(std::clamp(pos.fifty, 0, kMaxRecordedFifty));
    putLittle(&r[kPlyAt], std::uint64_t(std::clamp(ply, 0, kMaxRecordedPly)), 2);
    return r;
}

// Leaves out untouched unless the whole record is accepted.
bool unpackRecord(const std::uint8_t* bytes, TrainingSample& out) {
    const Bitboard occupied = getLittle(bytes + kOccupancyAt, 8);
    // Must come before the loop: a 33rd piece would be read from the score's bytes.
    if (popCount(occupied) > kMaxRecordedPieces) return false;
    char board[64] = {};
    int i = 0;
    for (Bitboard b = occupied; b; b &= b - 1, ++i) {
        const std::uint8_t pair = bytes[kPiecesAt + std::size_t(i / 2)];
        const int nibble = i % 2 ? pair >> 4 : pair & 15;
        const int piece = nibble & kPieceNibbleMask;
        // Refuses the nibbles 0, 7, 8 and 15, which name no piece.
        if (piece < Pawn || piece > King) return false;
        board[lowestSquare(b)] = fenLetter(nibble);
    }
    const int flags = bytes[kFlagsAt];
    const int epFile = bytes[kEnPassantAt];
    const int result = bytes[kResultAt];
    // Side and rights fill five bits, so a flags byte of 32 or more was not written by packRecord.
    if (flags >> (kCastlingShift + 4) || epFile > 8 || result > kResultWin) return false;

    // The position through its FEN text: parseFen computes everything else a
    // position holds (keys, material, check) and refuses what no game reaches.
    std::string fen;
    // FEN lists the ranks from the eighth down, each from the a-file on. Runs of empty squares
    // become one digit, written when a piece or the rank's end closes the run; a bare rank gives
    // 8.
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = board[makeSquare(file, rank)];
            if (!c) {
                ++empty;
                continue;
            }
            if (empty) fen += char('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty) fen += char('0' + empty);
        if (rank) fen += '/';
    }
    const int side = flags & 1;
    fen += side == White ? " w " : " b ";
    const int castling = flags >> kCastlingShift;
    const char* rights = "KQkq";
    std::string written;
    // The bit order matches the letters, so rights 5 (1 + 4) are written as Kk.
    for (int r = 0; r < 4; ++r)
        if (castling & (1 << r)) written += rights[r];
    fen += written.empty() ? "-" : written;
    fen += ' ';
    if (epFile) {
        fen += char('a' + epFile - 1);
        // The square lies behind the pawn that has just moved two steps, so with White to move it
        // is on the sixth rank: file 5 gives e6.
        fen += side == White ? '6' : '3';
    } else {
        fen += '-';
    }
    const int ply = int(getLittle(bytes + kPlyAt, 2));
    // FEN counts full moves from 1, so plies 6 and 7 both give move 4. The exact ply is therefore
    // returned from the record, not from the position.
    fen += ' ' + std::to_string(bytes[kFiftyAt]) + ' ' + std::to_string(ply / 2 + 1);
    Position pos;
    if (parseFen(fen.c_str(), pos) != FenError::None) return false;
    // The record is the position exactly, or it is not one the writer makes.
    if (pos.castling != castling || (pos.epSquare == NoSquare) != (epFile == 0)) return false;
    out.pos = pos;
    // The cast brings the sign back: 0xFFFB reads as -5.
    out.score = std::int16_t(getLittle(bytes + kScoreAt, 2));
    out.result = result;
    out.ply = ply;
    return true;
}

PackedHeader packHeader(const DataHeader& header) {
    PackedHeader h{};
    std::memcpy(h.data(), kDataMagic, sizeof kDataMagic);
    putLittle(&h[kVersionAt], kDataVersion, 4);
    putLittle(&h[kRecordSizeAt], kDataRecordBytes, 4);
    putLittle(&h[kRecordsAt], header.records, 8);
    putLittle(&h[kGamesAt], header.games, 8);
    return h;
}

bool unpackHeader(const std::uint8_t* bytes, DataHeader& out, std::string& error) {
    // The magic is compared first, since the other fields mean nothing in a file of another kind.
    if (std::memcmp(bytes, kDataMagic, sizeof kDataMagic) != 0) {
        error = "not a training data file (no TORVODAT at its start)";
        return false;
    }
    const std::uint64_t version = getLittle(bytes + kVersionAt, 4);
    if (version != kDataVersion) {
        error = "training data version " + std::to_string(version) + ", not " + std::to_string(kDataVersion);
        return false;
    }
    const std::uint64_t size = getLittle(bytes + kRecordSizeAt, 4);
    if (size != kDataRecordBytes) {
        error = "records of " + std::to_string(size) + " bytes, not " + std::to_string(kDataRecordBytes);
        return false;
    }
    out.records = getLittle(bytes + kRecordsAt, 8);
    out.games = getLittle(bytes + kGamesAt, 8);
    return true;
}

// A failed close goes unreported here; call close() to learn whether the last data was written.
TrainingDataWriter::~TrainingDataWriter() {
    if (file_) std::fclose(file_);
}

bool TrainingDataWriter::create(const std::string& path, std::string& error) {
    path_ = path;
    header_ = DataHeader{};
    // The w mode empties an existing file at once, before the new header is written.
    file_ = std::fopen(path.c_str(), "w+b");
    if (!file_) {
        error = systemError("cannot write", path);
        return false;
    }
    // The header goes out with zero counts and is flushed, so the file is already valid with no
    // games in it.
    const PackedHeader h = packHeader(header_);
    if (std::fwrite(h.data(), 1, h.size(), file_) != h.size() || std::fflush(file_) != 0) {
        error = systemError("cannot write", path);
        return false;
    }
    return true;
}

// The header is read through a separate read-only stream that is closed again before the file is
// cut, and the stream for appending is opened only after the cut.
bool TrainingDataWriter::resume(const std::string& path, std::string& error) {
    std::error_code ec;
    // A missing file counts as size 0 and sets no error, so it takes the create path below.
    const std::uint64_t size = std::filesystem::exists(path, ec) ? std::filesystem::file_size(path, ec) : 0;
    if (ec) {
        error = "cannot read " + path + ": " + ec.message();
        return false;
    }
    if (size < kDataHeaderBytes) return create(path, error);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    PackedHeader h{};
    const bool read = in && std::fread(h.data(), 1, h.size(), in) == h.size();
    if (in) std::fclose(in);
    if (!read) {
        error = systemError("cannot read", path);
        return false;
    }
    if (!unpackHeader(h.data(), header_, error)) {
        error = path + ": " + error;
        return false;
    }
    if (size < recordsEnd(header_)) {
        error = path + ": shorter than the " + std::to_string(header_.records) + " records its header counts";
        return false;
    }
    // With counts for 3232 bytes and a file of 3300, the last 68 bytes go. Without the cut, new
    // records would land after the leftovers and no longer line up with the counts.
    if (size > recordsEnd(header_)) std::filesystem::resize_file(path, recordsEnd(header_), ec);
    if (ec) {
        error = "cannot cut " + path + " to its complete games: " + ec.message();
        return false;
    }
    path_ = path;
    // The mode r+b keeps the contents and still allows the counts to be rewritten in place; a mode
    // that only appends would send them to the end.
    file_ = std::fopen(path.c_str(), "r+b");
    if (!file_ || std::fseek(file_, 0, SEEK_END) != 0) {
        error = systemError("cannot write", path);
        return false;
    }
    return true;
}

// Overwrites just the 16 count bytes and moves back to the end, where the next addGames expects to
// write.
bool TrainingDataWriter::writeCounts(std::string& error) {
    const PackedHeader h = packHeader(header_);
    if (std::fseek(file_, long(kDataCountsOffset), SEEK_SET) != 0 ||
        std::fwrite(&h[kDataCountsOffset], 1, kDataHeaderBytes - kDataCountsOffset, file_) !=
            kDataHeaderBytes - kDataCountsOffset ||
        std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_END) != 0) {
        error = systemError("cannot write", path_);
        return false;
    }
    return true;
}

bool TrainingDataWriter::addGames(const std::vector<PackedRecord>& records, std::uint64_t games, std::string& error) {
    for (const PackedRecord& r : records)
        if (std::fwrite(r.data(), 1, r.size(), file_) != r.size()) {
            error = systemError("cannot write", path_);
            return false;
        }
    // The records are in the file before the counts take them in.
    if (std::fflush(file_) != 0) {
        error = systemError("cannot write", path_);
        return false;
    }
    // Changed only after the flush, so a failed write leaves the counts describing the earlier
    // batches.
    header_.records += records.size();
    header_.games += games;
    return writeCounts(error);
}

bool TrainingDataWriter::close(std::string& error) {
    if (!file_) return true;
    const bool ok = std::fclose(file_) == 0;
    // Cleared even after a failed fclose, because the stream is gone either way and the destructor
    // must not close it again.
    file_ = nullptr;
    if (!ok) error = systemError("cannot write", path_);
    return ok;
}

TrainingDataReader::~TrainingDataReader() {
    if (file_) std::fclose(file_);
}

bool TrainingDataReader::open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) {
        error = systemError("cannot read", path);
        return false;
    }
    PackedHeader h{};
    if (std::fread(h.data(), 1, h.size(), file_) != h.size()) {
        error = path + ": shorter than a training data header";
        return false;
    }
    if (!unpackHeader(h.data(), header_, error)) {
        error = path + ": " + error;
        return false;
    }
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(path, ec);
    if (ec || size < recordsEnd(header_)) {
        error = path + ": shorter than the " + std::to_string(header_.records) + " records its header counts";
        return false;
    }
    // Cannot wrap below zero, as a shorter file was refused just above.
    extraBytes_ = size - recordsEnd(header_);
    return true;
}

bool TrainingDataReader::nextRaw(PackedRecord& out) {
    // Stopping at the count keeps bytes of an uncounted game from being served as records. The end
    // leaves error() unset, which tells it apart from a failed read.
    if (!file_ || read_ >= header_.records) return false;
    if (std::fread(out.data(), 1, out.size(), file_) != out.size()) {
        error_ = "record " + std::to_string(read_) + " cannot be read";
        return false;
    }
    ++read_;
    return true;
}

bool TrainingDataReader::next(TrainingSample& out) {
    PackedRecord r;
    if (!nextRaw(r)) return false;
    if (!unpackRecord(r.data(), out)) {
        // nextRaw has already counted this record, so its number from 0 is one less.
        error_ = "record " + std::to_string(read_ - 1) + " is not a position";
        return false;
    }
    return true;
}
