#include "program/active_character.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "base/json_io.h"
#include "base/log.h"
#include "base/paths.h"

namespace osbn {

namespace {
std::string read_active_char(const std::string& path) {
    const json doc = read_json_file(path);
    if (!doc.is_object()) throw std::runtime_error("top level is not an object");
    const auto it = doc.find("active_char");
    if (it == doc.end()) return paths::DEFAULT_CHAR;
    if (!it->is_string()) throw std::runtime_error("active_char is not a text");
    std::string id = it->get<std::string>();
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!paths::is_known_char(id)) throw std::runtime_error("unknown character id '" + it->get<std::string>() + "'");
    return id;
}
}  // namespace

std::string get_last_active_char(const std::string& path_in) {
    const std::string path = path_in.empty() ? paths::char_json_path() : path_in;
    if (!QFile::exists(QString::fromStdString(path))) return paths::DEFAULT_CHAR;
    try {
        return read_active_char(path);
    } catch (const std::exception& e) {
        log(std::string("[Engine] Could not read char.json: ") + e.what());
        return paths::DEFAULT_CHAR;
    }
}

std::string resolve_boot_form(const std::string& forced_form, const std::string& char_id, const FormCache& cache) {
    if (!forced_form.empty()) {
        if (paths::is_valid_form(forced_form)) return forced_form;
        log("[Form] Ignoring OSBN_FORCE_FORM='" + forced_form + "': not a form id (egg or form_<number>)");
    }
    const auto it = cache.find(char_id);
    return it == cache.end() ? std::string() : it->second;
}

}  // namespace osbn
