#pragma once
// The asset reader: the one way the program reads its assets, from the encrypted packs
// (pack mode) or from the plain asset tree (development mode).
//
// The mode is decided once, at start (init()): packs found beside the program (asset root) or in
// the user-data folder -> pack mode; none found, or OSBN_DEV_ASSETS=1 -> development mode on the
// plain tree "<asset root>/animations". Nothing re-scans behind the caller's back.
//
// Paths may be absolute (under the program's asset root) or relative ("animations/..."), with
// "/" or "\" separators and any case. Bytes come back as QByteArray (implicitly shared, so the
// plaintext cache hands out copies for free). Every function is safe to call from any thread.
#include <QByteArray>
#include <QImage>
#include <QPixmap>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_io.h"
#include "assets/pak_errors.h"

namespace osbn::pak {

// Set to 1 to read the plain tree even when packs are present (development mode).
inline constexpr const char* DEV_MODE_ENV = "OSBN_DEV_ASSETS";

// True once at least one pack has been loaded and indexed (pack mode). Decided at start.
bool PAK_MODE();

// Lookup key of a path: a path under the asset root is first made relative to it; then "\" ->
// "/", a leading "animations/" dropped, then everything through the first "/animations/", all
// compared without regard to case; the result lower-cased.
std::string _normalize(std::string_view path);

// Pack mode: whether the key is in the index (nothing is decrypted, the disk is not consulted).
// Development mode: whether a file or folder exists at the path (names matched without regard
// to case). Never throws; a missing asset is false, with no log line.
bool exists(const std::string& path);
// The asset's bytes, unchanged. Pack mode: decrypted on first read, then from the process-wide
// plaintext cache; AssetNotFound("[PakLoader] Asset not found in pak(s): <key> (from <path>)")
// or AssetDecryptError. Development mode: the file's bytes; AssetNotFound when missing.
QByteArray read(const std::string& path);
// Read modes only: "r"/"rt" (text, decoded with `encoding`, returned as UTF-8; a byte-order mark
// is kept) or "rb" (bytes). Other modes throw std::invalid_argument; undecodable text throws
// std::runtime_error; missing assets fail as read() does.
QByteArray open(const std::string& path, std::string_view mode = "r", std::string_view encoding = "utf-8");
// Names directly inside a folder. Pack mode: index order, lower case, files only; a path with a
// trailing separator matches nothing. Development mode: as the file system lists them; empty when
// the path is no folder.
std::vector<std::string> list_dir(const std::string& dir_path);
// read() + UTF-8 JSON (a leading byte-order mark is skipped), key order kept.
json load_json(const std::string& path);
// Pack mode: read() errors propagate, undecodable bytes give a null pixmap. Development mode:
// the plain file, null when missing or undecodable, never throws. Not cached.
QPixmap load_pixmap(const std::string& path);
// read() + decode in both modes; throws on undecodable data.
QImage load_image(const std::string& path);

// For the image loaders that used to "catch any read error and decode the plain file": never
// throws, null image on failure with the reason in `error`. Falls back to the plain file only in
// development mode; in pack mode a missing or tampered entry stays missing.
QImage try_load_image(const std::string& path, std::string* error = nullptr);

// Decrypt statistics since the last reset_stats().
void reset_stats();
// "[PakLoader] <label>: decrypts=<n> (<ms>ms, <MB> MB) cache_hits=<n>"; counters unchanged.
void print_stats(const std::string& label);

struct Stats {
    uint64_t cold_count = 0;     // entries decrypted
    double cold_total_ms = 0;    // time spent decrypting them
    uint64_t cold_total_b = 0;   // their plaintext bytes
    uint64_t cache_hits = 0;     // reads served from the plaintext cache
    uint64_t cached_assets = 0;  // entries held by the cache (never reset)
    uint64_t cached_bytes = 0;   // their plaintext bytes
};
Stats stats();

// The folder that holds the plain asset tree ("<root>/animations/..."); same as paths::temp_dir()
// unless init() was given another.
std::string asset_root();
// Development mode: the file-system path a path resolves to (relative paths against the asset
// root, names in the tree matched without regard to case). Pack mode: the path unchanged.
std::string plain_path(const std::string& path);

// Discovery. init() with no arguments runs once (the first call of any function above runs it
// too); init(options) discards the current state and scans again, for start-up code and tests.
struct InitOptions {
    std::string asset_root;              // plain tree parent; also the first pack folder
    std::vector<std::string> pack_dirs;  // scanned in this order, each in file-name order
    bool force_dev = false;              // development mode even when packs exist
    std::optional<std::string> passphrase;  // default: pak::passphrase()
};
InitOptions default_init_options();
void init();
void init(const InitOptions& options);
// File paths of the packs in use, in load order.
std::vector<std::string> loaded_packs();

}  // namespace osbn::pak
