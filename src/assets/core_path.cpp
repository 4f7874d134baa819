#include "assets/core_path.h"

#include "base/paths.h"
#include "assets/pak_loader.h"

namespace osbn {

std::string resolve_core_path(const std::string& char_dir, const std::string& char_id, const std::string& form) {
    if (!form.empty())
        return paths::form_asset_dir(char_dir, form) + "/core_" + char_id + "_" + form + ".json";
    const std::string plain = char_dir + "/core_" + char_id + ".json";
    if (pak::exists(plain)) return plain;
    return char_dir + "/core_" + char_id + "_egg.json";
}

std::string core_json_path() {
    return resolve_core_path(paths::int_char_dir(), paths::active_char(), paths::active_form());
}

}  // namespace osbn
