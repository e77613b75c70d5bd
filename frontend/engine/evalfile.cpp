#include "frontend/engine/evalfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "frontend/engine/enginesearch.h"

// The bytes of eval/network/default.tnn, written by cmake/embed-file.cmake.
extern const unsigned char kEmbeddedNetwork[];
extern const std::size_t kEmbeddedNetwork_size;

const char* const kEmbeddedNetworkName = "<embedded>";

namespace {

// The embedded network is checked like any file; a build whose file is broken fails the tests.
Network embeddedNetwork() {
    Network net;
    std::string reason;
    loadNetwork(kEmbeddedNetwork, kEmbeddedNetwork_size, net, reason);
    return net;
}

Network& networkInUse() {
    static Network net = embeddedNetwork();
    return net;
}

std::string& nameInUse() {
    static std::string name = kEmbeddedNetworkName;
    return name;
}

}  // namespace

const Network& currentNetwork() { return networkInUse(); }
const std::string& currentNetworkName() { return nameInUse(); }

bool readNetworkFile(const std::string& path, Network& out, std::string& reason) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        reason = "cannot be opened";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[8192];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
        // No network is larger than the largest hidden size makes it.
        if (bytes.size() > networkFileSize(network::kMaxHidden)) break;
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        reason = "cannot be read";
        return false;
    }
    return loadNetwork(bytes.data(), bytes.size(), out, reason);
}

bool networkNamed(const std::string& name, Network& out, std::string& reason) {
    if (name.empty() || name == kEmbeddedNetworkName)
        return loadNetwork(kEmbeddedNetwork, kEmbeddedNetwork_size, out, reason);
    return readNetworkFile(name, out, reason);
}

std::string useNetworkNamed(const std::string& name) {
    Network net;
    std::string reason;
    if (!networkNamed(name, net, reason))
        return "network file " + name + " refused: " + reason + " (the network in use stays " + nameInUse() + ")";
    // The helpers of the last search may still read the network in use.
    engineSearch().waitIdle();
    networkInUse() = std::move(net);
    nameInUse() = name.empty() ? kEmbeddedNetworkName : name;
    return {};
}
