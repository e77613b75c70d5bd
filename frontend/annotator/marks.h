// The marks "torvo analyse" puts around the games of an output file: a header
// line first (the engine, the settings that shape the output, the input and
// the slice) and a footer line last, written only when the run has completed
// (the same and the counts of its games). In PGN they are "%" escape lines,
// which the PGN standard tells readers to pass over; in JSON Lines, objects
// with no "game". --resume refuses an output whose header is not this run's;
// the merge refuses a slice without its footer or made otherwise.
#ifndef TORVO_FRONTEND_ANNOTATOR_MARKS_H
#define TORVO_FRONTEND_ANNOTATOR_MARKS_H

#include <cstdint>
#include <string>

#include "frontend/annotator/options.h"

// What an output is the analysis of: everything but the slice.
struct RunMark {
    std::string run;  // "Torvo Chess 1.2.1; depth 10, ...; input ..."
    int shardIndex = 0, shardCount = 1;
    bool operator==(const RunMark& o) const {
        return run == o.run && shardIndex == o.shardIndex && shardCount == o.shardCount;
    }
};

// The games of a completed run's slice.
struct RunCounts {
    std::uint64_t read = 0;     // games of the slice in the input
    std::uint64_t written = 0;  // analysed and in the output
    std::uint64_t skipped = 0;  // unreadable
};

// The mark of a run with these options over these inputs; false with a
// message when an input cannot be read.
bool markOfRun(const AnnotatorOptions& options, RunMark& out, std::string& error);

std::string headerLine(OutputFormat format, const RunMark& mark);
std::string footerLine(OutputFormat format, const RunMark& mark, const RunCounts& counts);

// Reads a line (with its end) as a header or a footer; false when it is neither.
bool readHeaderLine(const std::string& line, RunMark& out);
bool readFooterLine(const std::string& line, RunMark& out, RunCounts& counts);
// Whether a line is a mark at all (the readers of an output pass over it).
bool isMarkLine(const std::string& line);

// The mark as a reader sees it: the settings, the input and the slice.
std::string describeMark(const RunMark& mark);

#endif
