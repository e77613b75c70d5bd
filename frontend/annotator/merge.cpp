#include "frontend/annotator/merge.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frontend/annotator/chunks.h"

namespace {
bool fail(const std::string& message) {
    std::fprintf(stderr, "torvo analyse: %s\n", message.c_str());
    return false;
}

struct Shard {
    std::string path;
    std::FILE* file = nullptr;
    std::unique_ptr<ChunkReader> chunks;
    GameChunk head;
    bool done = false;
};
}  // namespace

bool mergeShards(const AnnotatorOptions& options) {
    std::vector<Shard> shards(options.inputs.size());
    OutputFormat format = options.format;
    bool ok = true;
    for (std::size_t i = 0; i < shards.size() && ok; ++i) {
        Shard& s = shards[i];
        s.path = options.inputs[i];
        s.file = std::fopen(s.path.c_str(), "rb");
        if (!s.file) {
            ok = fail("cannot read " + s.path + ": " + std::strerror(errno));
            break;
        }
        if (i == 0) format = formatOfFile(s.path, s.file);
        s.chunks.reset(new ChunkReader(s.file, format));
    }
    std::FILE* out = nullptr;
    if (ok) {
        out = options.output.empty() ? stdout : std::fopen(options.output.c_str(), "wb");
        if (!out) ok = fail("cannot write " + options.output + ": " + std::strerror(errno));
    }
    // Each shard's games come in input order: the least head goes next.
    auto advance = [&](Shard& s) {
        if (!s.chunks->next(s.head)) {
            s.done = true;
            return true;
        }
        if (!s.head.complete) return fail(s.path + ": its last game is cut off; finish the shard with --resume first");
        return true;
    };
    for (Shard& s : shards)
        if (ok) ok = advance(s);
    int last = 0;
    while (ok) {
        Shard* next = nullptr;
        for (Shard& s : shards)
            if (!s.done && (!next || s.head.number < next->head.number)) next = &s;
        if (!next) break;
        if (next->head.number <= last) {
            ok = fail(next->path + ": game " + std::to_string(next->head.number) + " comes twice or out of order");
            break;
        }
        last = next->head.number;
        if (std::fwrite(next->head.text.data(), 1, next->head.text.size(), out) != next->head.text.size())
            ok = fail(std::string("cannot write the merged output: ") + std::strerror(errno));
        if (ok) ok = advance(*next);
    }
    for (Shard& s : shards)
        if (s.file) std::fclose(s.file);
    if (out && out != stdout && std::fclose(out) != 0 && ok)
        ok = fail("cannot write " + options.output + ": " + std::strerror(errno));
    if (out == stdout) std::fflush(stdout);
    return ok;
}
