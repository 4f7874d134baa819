#pragma once
// JSON helpers shared by every area: ordered JSON (key order carries meaning in definitions and
// settings), reading with an optional byte-order mark and a nesting limit, crash-safe writes, and
// keeping an unreadable user file aside before anything replaces it.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace osbn {

using json = nlohmann::ordered_json;

// The deepest nesting of arrays and objects any reader accepts. No file of the program comes
// near it; a deeper one would overflow the stack when it is written back or compared, so it
// counts as unreadable before any value is built.
inline constexpr int MAX_JSON_DEPTH = 256;

// Parses UTF-8 text, skipping a leading byte-order mark. Throws json::parse_error on bad input,
// and on nesting deeper than MAX_JSON_DEPTH.
json parse_json(std::string_view text);

// Reads and parses a plain file. Throws std::runtime_error (missing/unreadable) or json::parse_error.
json read_json_file(const std::string& path);

// Serialises with `indent` spaces; non-ASCII is escaped when `ensure_ascii` is true.
std::string dump_json(const json& value, int indent = 2, bool ensure_ascii = false);

// Writes `bytes` to `path` through a checked temporary file in the same folder, then replaces the
// target (save_file), so neither a crash nor a full disk leaves a half-written or empty
// file: on failure the old file stays. Creates missing parent folders.
// Returns false and fills `error` on failure.
bool write_file_atomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// dump_json + write_file_atomic.
bool write_json_atomic(const std::string& path, const json& value, int indent = 2,
                       bool ensure_ascii = false, std::string* error = nullptr);

// Keeps a copy of a user file that cannot be used, before it is replaced: "<path><suffix>", or
// "<path><suffix>.2", ".3", ... when that name is taken, so an earlier copy is never overwritten.
// A file whose bytes are already kept under one of those names is not copied again.
struct KeptAside {
    bool ok = false;        // a copy with the file's bytes exists
    bool fresh = false;     // it was made by this call
    std::string path;       // where it is
    std::string file_name;  // its last component
    std::string error;      // why not, when !ok
};
KeptAside keep_aside(const std::string& path, const std::string& suffix = ".corrupt");

}  // namespace osbn
