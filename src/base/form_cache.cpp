#include "base/form_cache.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include "base/json_io.h"
#include "base/log.h"
#include "base/paths.h"

namespace osbn {

void load_form_cache(FormCache& cache, const std::string& path_in) {
    const std::string path = path_in.empty() ? paths::form_cache_path() : path_in;
    if (!QFile::exists(QString::fromStdString(path))) return;
    try {
        json doc;
        try {
            doc = read_json_file(path);
            if (!doc.is_object()) throw std::runtime_error("top level is not an object");
        } catch (const std::exception&) {
            keep_unreadable_form_cache(path);
            throw;
        }
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            if (it->is_null()) continue;
            const std::string form = it->is_string() ? it->get<std::string>() : it->dump();
            if (!paths::is_valid_form(form)) {
                log("[FormCache] Ignoring invalid form for " + it.key() + ": " + form);
                continue;
            }
            cache[it.key()] = form;
        }
    } catch (const std::exception& e) {
        log(std::string("[FormCache] Load failed (non-fatal): ") + e.what());
    }
}

bool keep_unreadable_form_cache(const std::string& path) {
    if (!QFileInfo(QString::fromStdString(path)).isFile()) return false;
    const KeptAside aside = keep_aside(path, ".corrupt");
    if (!aside.ok) {
        log("[FormCache] Could not keep the unreadable file aside: " + aside.error);
        return false;
    }
    if (aside.fresh) log("[FormCache] Kept the unreadable file as " + aside.file_name);
    return true;
}

FormCache load_form_cache(const std::string& path) {
    FormCache cache;
    load_form_cache(cache, path);
    return cache;
}

bool save_form_cache(const FormCache& cache, const std::string& path_in) {
    const std::string path = path_in.empty() ? paths::form_cache_path() : path_in;
    json doc = json::object();
    for (const auto& [id, form] : cache) doc[id] = form;
    std::string error;
    if (!write_json_atomic(path, doc, 2, false, &error)) {
        log("[FormCache] Save failed (non-fatal): " + error);
        return false;
    }
    return true;
}

}  // namespace osbn
