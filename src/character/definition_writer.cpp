#include "character/definition_writer.h"

#include <QRegularExpression>
#include <QString>

#include <stdexcept>

#include "assets/core_path.h"
#include "assets/pak_loader.h"
#include "base/config_values.h"
#include "character/pyvalue.h"

namespace osbn::character {
namespace {

void set_defaults(json& node, const json& values) {
    if (!node.is_object()) return;
    if (node.contains("ui_key") && node.contains("default")) {
        const json& k = node["ui_key"];
        if (k.is_string()) {
            if (const json* v = cfg::get(values, k.get<std::string>()); v && v->is_number()) node["default"] = *v;
        }
        return;
    }
    for (auto& [key, member] : node.items()) set_defaults(member, values);
}

}  // namespace

json definition_with_defaults(json pristine, const json& values) {
    set_defaults(pristine, values);
    return pristine;
}

std::string compact_definition_text(const json& def) {
    QString text = QString::fromStdString(dump_json(def, 2, true));
    const QString num = QStringLiteral("(-?[0-9.]+)");
    auto three = [&](const char* a, const char* b, const char* c) {
        const QString pat = QStringLiteral("\\{\\s*\"%1\":\\s*%4,\\s*\"%2\":\\s*%4,\\s*\"%3\":\\s*%4\\s*\\}")
                                .arg(QString::fromLatin1(a), QString::fromLatin1(b), QString::fromLatin1(c), num);
        const QString rep = QStringLiteral("{\"%1\": \\1, \"%2\": \\2, \"%3\": \\3}")
                                .arg(QString::fromLatin1(a), QString::fromLatin1(b), QString::fromLatin1(c));
        text.replace(QRegularExpression(pat), rep);
    };
    three("offset_x", "offset_y", "scale");
    three("default", "min", "max");
    return text.toStdString();
}

void save_hunter_json(LoadHost& host, std::string core_path) {
    if (pak::PAK_MODE()) throw std::runtime_error("the core definition is packed; nothing written");
    if (core_path.empty()) core_path = core_json_path();
    LiveState& L = host.live();
    json pristine;
    if (auto it = L._core_data_cache.find(core_path); it != L._core_data_cache.end()) pristine = it->second.pristine;
    else pristine = read_json_file(core_path);
    const json values = L._user_data ? *L._user_data : json::object();
    const std::string text = compact_definition_text(definition_with_defaults(std::move(pristine), values));
    std::string error;
    if (!write_file_atomic(core_path, text, &error)) throw std::runtime_error("could not write " + core_path + ": " + error);
}

}  // namespace osbn::character
