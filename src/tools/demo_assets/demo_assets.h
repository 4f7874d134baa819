#pragma once
// The synthetic demo asset set: every file the program reads from its asset tree (core
// definitions, settings seeds, visuals, masks, textures, interface art, sounds) for the five
// characters, drawn procedurally so the program can run and be looked at without the real art.
//
// Output is deterministic: the same generator writes the same bytes, so packs built from the
// tree differ only by their own salts and nonces.
#include <string>
#include <vector>

namespace osbn::demo {

struct Report {
    std::vector<std::string> files;  // every file of the tree, relative to the output folder, sorted
    int written = 0;                 // files created or changed by this run
    int unchanged = 0;               // files that already held the same bytes (left untouched)
    int removed = 0;                 // stale files removed (prune only)
    std::vector<std::string> errors; // files that could not be written
};

// Writes the whole tree into `out_dir` (the "animations" folder itself). Files whose bytes are
// unchanged are not rewritten, so their modification times stay. With `prune`, files under
// `out_dir` that the generator no longer produces are removed; pruning is refused unless the
// folder is named "animations", so a wrong argument cannot empty an unrelated folder.
Report generate(const std::string& out_dir, bool prune);

}  // namespace osbn::demo

#include <QImage>

namespace osbn::demo {

// A still picture of one character form as the layers would compose it at rest: every effect
// with a texture and a crop that is enabled, or worn by the factory loadout, drawn on its crop
// in z order over `background`. `form_dir` is the folder of the core definition.
QImage compose_preview(const std::string& tree, const std::string& char_id, const std::string& form, QColor background = Qt::transparent);

}  // namespace osbn::demo
