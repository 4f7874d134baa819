#pragma once
// Errors the asset reader raises.
#include <stdexcept>

namespace osbn::pak {

// Missing asset ("[PakLoader] Asset not found in pak(s): <key> (from <path>)" in pack mode, the
// file system's not-found text in development mode).
struct AssetNotFound : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// An entry that fails authentication, a pack that changed on disk, or no key available.
// Never carries any bytes of the entry.
struct AssetDecryptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A pack that cannot be used at all (not a pack, truncated, index fails authentication, ...).
struct PackError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace osbn::pak
