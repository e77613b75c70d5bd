// The merge of the outputs of shards (--shard I/N): their games joined in the
// order of the input, so that the result is what one run over the whole input
// writes.
#ifndef TORVO_FRONTEND_ANNOTATOR_MERGE_H
#define TORVO_FRONTEND_ANNOTATOR_MERGE_H

#include "frontend/annotator/options.h"

// Merges options.inputs into options.output (standard output when empty);
// false with a message on standard error when a file cannot be read or
// written, or one holds a game cut off or a game twice.
bool mergeShards(const AnnotatorOptions& options);

#endif
