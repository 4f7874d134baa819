#pragma once
// The asset reader: the one way the program reads its assets, from the encrypted packs
// (pack mode) or from the plain asset tree (development mode).
//
// Paths may be absolute (under the program's asset root) or relative ("animations/..."), with
// "/" or "\" separators and any case. Bytes come back as QByteArray (implicitly shared, so the
// plaintext cache hands out copies for free).
#include <QByteArray>
#include <QImage>
#include <QPixmap>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/json_io.h"

namespace osbn::pak {

// Missing asset ("[PakLoader] Asset not found in pak(s): <key> (from <path>)" in pack mode).
struct AssetNotFound : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// An entry that fails authentication, or no key available.
struct AssetDecryptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// True once at least one pack has been loaded and indexed (pack mode).
bool PAK_MODE();

// Lookup key of a path: "\" -> "/", leading "animations/" dropped, then everything through the
// first "/animations/", lower-cased.
std::string _normalize(std::string_view path);

bool exists(const std::string& path);
QByteArray read(const std::string& path);
// Text ("r"/"rt") or bytes ("rb"); both return the raw bytes here (a byte-order mark is kept).
// Write modes are refused with std::invalid_argument.
QByteArray open(const std::string& path, std::string_view mode = "r");
std::vector<std::string> list_dir(const std::string& dir_path);
json load_json(const std::string& path);
QPixmap load_pixmap(const std::string& path);  // null pixmap for undecodable data
QImage load_image(const std::string& path);    // throws on undecodable data

void reset_stats();
void print_stats(const std::string& label);

// The folder that holds the plain asset tree ("<root>/animations/..."); same as paths::temp_dir().
std::string asset_root();

}  // namespace osbn::pak
