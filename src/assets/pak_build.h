#pragma once
// What the packer does, as a library: turn a plain asset tree into packs, and check packs
// against a tree. The command-line packer (ostrebane-pak) and the tests call it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets/pak_format.h"

namespace osbn::pak::build {

// The files of a plain tree (the "animations" folder), keyed by their path relative to it in
// stored form (lower case, "/"), sorted by key. Names beginning with "." are skipped. Throws
// std::runtime_error when two files map to one key (names differing only in case).
std::vector<format::SourceFile> collect_tree(const std::string& tree_dir);

// The pack a key goes to when splitting: its first folder ("quillet/a.png" -> "quillet"), or
// "_root" for files directly in the tree.
std::string pack_group(std::string_view key);

struct Options {
    uint32_t iterations = format::DEFAULT_ITERATIONS;
    bool split = false;  // one pack per top-level folder (out is a folder), else one pack (out is a file)
    bool prune = false;  // with split: remove the other packs in the folder (left from folders now gone)
};
// Writes the packs; returns their paths. Throws std::runtime_error.
std::vector<std::string> build_packs(const std::string& tree_dir, const std::string& out, std::string_view passphrase,
                                     const Options& options);

struct VerifyReport {
    size_t matched = 0;
    std::vector<std::string> problems;  // empty when the packs hold exactly the tree, bit for bit
};
// Opens the packs in the given order (a later key replaces an earlier one), decrypts every entry
// and compares the merged set with the tree.
VerifyReport verify_packs(const std::string& tree_dir, const std::vector<std::string>& packs,
                          std::string_view passphrase);

}  // namespace osbn::pak::build
