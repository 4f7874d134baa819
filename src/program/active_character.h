#pragma once
// Which character and form the program starts with.
#include <string>

#include "base/form_cache.h"

namespace osbn {

// The character of json/char.json ("active_char"), lower-cased; "dunmarch" when the file or the
// key is missing. Anything unreadable, malformed or not a known character id logs
// "[Engine] Could not read char.json: <reason>" and gives "dunmarch" (the id becomes part of
// file paths, so only known ids pass). `path` defaults to the user-data folder's char.json.
std::string get_last_active_char(const std::string& path = {});

// The boot form: OSBN_FORCE_FORM when it holds a valid form id ("egg" or "form_<digits>"),
// else the form cache's entry for `char_id`, else "" (none). An invalid forced form is logged
// and ignored.
std::string resolve_boot_form(const std::string& forced_form, const std::string& char_id, const FormCache& cache);

}  // namespace osbn
