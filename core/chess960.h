// The 960 start positions of Chess960 in Scharnagl's numbering, 0 to 959
// (518 is the standard RNBQKBNR, 0 is BBQNNRKR): bishops on opposite colours
// and the king between the rooks, Black mirroring White.
#ifndef TORVO_CORE_CHESS960_H
#define TORVO_CORE_CHESS960_H

constexpr int kChess960PositionCount = 960;
constexpr int kStandardChess960Number = 518;

// White's back rank of start position `number` (0..959) as eight piece
// letters, a-file first, into rank (terminated); false, rank untouched, for
// another number.
bool chess960BackRank(int number, char (&rank)[9]);
// The FEN text of start position `number` (0..959) into fen (terminated; room
// for kChess960FenLength + 1 characters), castling rights KQkq as X-FEN reads
// them; false, fen untouched, for another number.
constexpr int kChess960FenLength = 56;
bool chess960StartFen(int number, char* fen);
// The number of the start position whose white back rank is `rank` (eight
// piece letters, a-file first), or -1 when it is none of them.
int chess960Number(const char* rank);

#endif
