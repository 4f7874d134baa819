#pragma once
// Crash-safe replacement of a file, the one way the program saves its files.
//
// The bytes go to a temporary file beside the target (".<name>.osbn-save-<random>"), every
// write is checked, the file is forced to the disk, and only then does it take the target's
// name. A failed write (full disk, quota, file size limit, I/O error) leaves the old file as it
// was, removes the temporary file and says why: a buffered library flush that fails after the
// last write can never pass for success here. A writer killed mid-save leaves only its
// temporary file; remove_unfinished_saves() clears those at the next start.
//
// While a save runs, its temporary file is locked; the clean-up removes only files nobody holds,
// so it never takes the file of a save in progress (in this process or another).
#include <string>
#include <string_view>
#include <vector>

namespace osbn {

// The mark in the names of the temporary files.
inline constexpr std::string_view SAVE_TEMP_MARK = ".osbn-save-";

// Writes `bytes` to `path` as described above. Creates missing parent folders. A target that is
// a symbolic link is written through the link (the link stays). An existing file keeps its
// permissions. Returns false and fills `error` ("[Errno 28] No space left on device: '<path>'")
// on failure.
bool save_file(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Removes the temporary files of saves that never finished from `dir` and its subfolders down to
// `depth` levels (links are not followed). Returns the removed paths.
std::vector<std::string> remove_unfinished_saves(const std::string& dir, int depth = 2);

}  // namespace osbn
