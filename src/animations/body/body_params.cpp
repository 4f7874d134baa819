#include "animations/body/body_params.h"

#include <stdexcept>
#include <string>

namespace osbn::body {

namespace {

const json& empty_map() {
    static const json e = json::object();
    return e;
}

double to_number(const json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        size_t used = 0;
        try {
            const double d = std::stod(s, &used);
            while (used < s.size() && (s[used] == ' ' || s[used] == '\t' || s[used] == '\n')) ++used;
            if (used == s.size()) return d;
        } catch (const std::exception&) {
        }
        throw std::invalid_argument("could not convert string to float: '" + s + "'");
    }
    throw std::invalid_argument("not a number: " + v.dump());
}

}  // namespace

const json& sub(const json& m, std::string_view key) {
    if (!m.is_object()) return empty_map();
    const auto it = m.find(std::string(key));
    if (it == m.end() || !it->is_object()) return empty_map();
    return *it;
}

double pval(const json& v, double def) {
    if (v.is_object()) {
        const auto it = v.find("default");
        if (it == v.end()) return def;
        return to_number(*it);
    }
    if (v.is_null()) return def;
    return to_number(v);
}

double pval_at(const json& m, std::string_view key, double def) {
    if (!m.is_object()) return def;
    const auto it = m.find(std::string(key));
    if (it == m.end()) return def;
    return pval(*it, def);
}

double num_at(const json& m, std::string_view key, double def) {
    if (!m.is_object()) return def;
    const auto it = m.find(std::string(key));
    if (it == m.end()) return def;
    if (it->is_object()) {
        const auto d = it->find("default");
        if (d == it->end() || !d->is_number())
            throw std::invalid_argument("parameter '" + std::string(key) + "' has no numeric default");
        return d->get<double>();
    }
    if (it->is_number()) return it->get<double>();
    throw std::invalid_argument("parameter '" + std::string(key) + "' is not a number: " + it->dump());
}

double get_master_scale(const json& cfg) {
    if (!cfg.is_object()) return 1.0;
    const auto it = cfg.find("master_scale");
    if (it == cfg.end()) return 1.0;
    if (it->is_object()) {
        const auto d = it->find("default");
        if (d == it->end()) return 1.0;
        return to_number(*d);
    }
    return to_number(*it);
}

bool flag_at(const json& m, std::string_view key, bool def) {
    if (!m.is_object()) return def;
    const auto it = m.find(std::string(key));
    if (it == m.end() || it->is_null()) return def;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0.0;
    if (it->is_string()) return !it->get<std::string>().empty();
    if (it->is_object() || it->is_array()) return !it->empty();
    return def;
}

}  // namespace osbn::body
