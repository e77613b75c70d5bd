#include "frontend/engine/runbounds.h"

RunBounds runBounds{0, 0, 0};
SearchLimitsWatch watchSearchLimits = nullptr;

void applyRunBounds(SearchLimits& limits) {
    if (runBounds.maxNodes != 0 && (limits.nodeLimit == 0 || limits.nodeLimit > runBounds.maxNodes))
        limits.nodeLimit = runBounds.maxNodes;
    if (runBounds.maxDepth > 0 && limits.maxDepth > runBounds.maxDepth) limits.maxDepth = runBounds.maxDepth;
    if (watchSearchLimits) watchSearchLimits(limits);
}
