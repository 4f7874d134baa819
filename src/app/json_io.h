#pragma once
// JSON helpers shared by every area: ordered JSON (key order carries meaning in definitions and
// settings), reading with an optional byte-order mark, and crash-safe writes.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace osbn {

using json = nlohmann::ordered_json;

// Parses UTF-8 text, skipping a leading byte-order mark. Throws json::parse_error on bad input.
json parse_json(std::string_view text);

// Reads and parses a plain file. Throws std::runtime_error (missing/unreadable) or json::parse_error.
json read_json_file(const std::string& path);

// Serialises with `indent` spaces; non-ASCII is escaped when `ensure_ascii` is true.
std::string dump_json(const json& value, int indent = 2, bool ensure_ascii = false);

// Writes `bytes` to `path` through a temporary file in the same folder, then replaces the target,
// so a crash never leaves a half-written file. Creates missing parent folders.
// Returns false and fills `error` on failure.
bool write_file_atomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// dump_json + write_file_atomic.
bool write_json_atomic(const std::string& path, const json& value, int indent = 2,
                       bool ensure_ascii = false, std::string* error = nullptr);

}  // namespace osbn
