#include "frontend/output/protocolwords.h"

namespace {
const ProtocolWords* inUse = nullptr;
}  // namespace

const ProtocolWords& protocolWords() { return *inUse; }

void setProtocolWords(const ProtocolWords& words) { inUse = &words; }
