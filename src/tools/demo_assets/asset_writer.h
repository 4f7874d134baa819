#pragma once
// Writes the files of the demo tree: only when their bytes changed, atomically, and keeps the
// list of what belongs to the tree so stale files can be pruned.
#include <QByteArray>
#include <QImage>

#include <mutex>
#include <set>
#include <string>

#include "base/json_io.h"
#include "tools/demo_assets/demo_assets.h"

namespace osbn::demo {

// Safe to use from several threads at once.
class AssetWriter {
public:
    explicit AssetWriter(std::string root);

    // `rel` is a "/"-separated path below the root.
    void bytes(const std::string& rel, const QByteArray& data);
    void png(const std::string& rel, const QImage& image);
    void json(const std::string& rel, const osbn::json& value);

    bool has(const std::string& rel) const;
    const std::string& root() const { return root_; }

    // Removes files below the root that were not written by this run (see generate()).
    void prune();
    Report finish();

private:
    std::string root_;
    mutable std::mutex lock_;
    std::set<std::string> files_;
    Report report_;
};

// PNG bytes of an image; identical images give identical bytes.
QByteArray png_bytes(const QImage& image);

}  // namespace osbn::demo
