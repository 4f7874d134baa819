#pragma once
// A private per-user folder for plaintext copies of assets that another program must open by
// path (sounds for the audio worker, narration for the media player).
//
// The folder lies in the user-data folder, has a random name and owner-only permissions, and is
// reused on later runs only after checking that it is a real folder (not a link) owned by this
// user and closed to others. Files are written atomically and reused only when their content is
// exactly the wanted bytes, so a stale or planted file is replaced, never played.
#include <QByteArray>

#include <string>
#include <string_view>

namespace osbn::private_files {

// The folder (created on first use); "" with `error` set when it cannot be made safe.
std::string dir(std::string* error = nullptr);

// A safe file name for an asset key: "/" and "\" become "_", anything outside [A-Za-z0-9._-]
// becomes "_", leading dots are dropped; never empty.
std::string file_name_for_key(std::string_view key);

// The path of `sub`/`name` inside the folder holding exactly `bytes`: an existing regular file
// with the same size and SHA-256 is reused, anything else (other content, a link, a folder) is
// replaced by an atomic write. `sub` may be empty; both parts are made safe with
// file_name_for_key. Returns "" with `error` set on failure.
std::string materialize(std::string_view sub, std::string_view name, const QByteArray& bytes,
                        std::string* error = nullptr);

// For tests: forget the folder found for this process (the next dir() looks again).
void reset_for_tests();

}  // namespace osbn::private_files
