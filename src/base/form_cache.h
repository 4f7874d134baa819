#pragma once
// json/form_cache.json: the last known form of each character (character id → form id), so a
// character starts in its form before the game server has answered.
#include <map>
#include <string>

namespace osbn {

using FormCache = std::map<std::string, std::string>;

// Merges the file's entries into `cache`: every entry whose form is a valid form id ("egg" or
// "form_<digits>"); null forms are skipped silently, other values are skipped with a log line.
// A missing file changes nothing; any other failure logs "[FormCache] Load failed (non-fatal): "
// and leaves what was merged so far. A file that cannot be parsed or holds no object is kept
// aside first (keep_unreadable_form_cache), since the next save replaces it.
void load_form_cache(FormCache& cache, const std::string& path = {});
FormCache load_form_cache(const std::string& path = {});

// Keeps an unreadable form cache as "form_cache.json.corrupt" (".corrupt.2", ... when taken),
// logging "[FormCache] Kept the unreadable file as <name>" for a new copy, or "[FormCache] Could
// not keep the unreadable file aside: <reason>" and false when no copy exists.
bool keep_unreadable_form_cache(const std::string& path);

// Writes the whole cache as a JSON object (indent 2, atomically), creating the folder.
// A failure logs "[FormCache] Save failed (non-fatal): " and returns false.
bool save_form_cache(const FormCache& cache, const std::string& path = {});

}  // namespace osbn
