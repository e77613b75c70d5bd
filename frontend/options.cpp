#include "frontend/options.h"

#include <algorithm>

#include "core/platform.h"
#include "frontend/enginesearch.h"

namespace {
EngineOptions options{1, 1, false, kMaxElo};
}  // namespace

const EngineOptions& engineOptions = options;

void resetEngineOptions() { options = EngineOptions{1, 1, false, kMaxElo}; }

int maxThreads() { return std::min(std::max(hardwareThreads(), 1), kMaxThreads); }

void setThreads(int threads) {
    options.threads = std::min(std::max(threads, 1), maxThreads());
    engineSearch().prepare(options.threads);
}

void setMultiPv(int lines) { options.multiPv = std::min(std::max(lines, 1), kMaxMultiPv); }

void setLimitStrength(bool on) { options.limitStrength = on; }

void setElo(int elo) { options.elo = std::min(std::max(elo, kMinElo), kMaxElo); }

void applyEngineOptions(SearchLimits& limits) {
    limits.threads = options.threads;
    limits.multiPv = options.multiPv;
    limits.elo = options.limitStrength ? options.elo : 0;
}
