#include "character/pyvalue.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace osbn::pyv {
namespace {

void write(std::string& out, const json& v, bool quoted) {
    switch (v.type()) {
        case json::value_t::null: out += "None"; return;
        case json::value_t::boolean: out += v.get<bool>() ? "True" : "False"; return;
        case json::value_t::string:
            if (quoted) cfg::append_quoted(out, v.get_ref<const std::string&>());
            else out += v.get_ref<const std::string&>();
            return;
        case json::value_t::number_float: out += float_str(v.get<double>()); return;
        case json::value_t::number_integer: out += std::to_string(v.get<int64_t>()); return;
        case json::value_t::number_unsigned: out += std::to_string(v.get<uint64_t>()); return;
        case json::value_t::array: {
            out.push_back('[');
            bool first = true;
            for (const auto& e : v) {
                if (!first) out += ", ";
                first = false;
                write(out, e, true);
            }
            out.push_back(']');
            return;
        }
        case json::value_t::object: {
            out.push_back('{');
            bool first = true;
            for (const auto& [k, e] : v.items()) {
                if (!first) out += ", ";
                first = false;
                cfg::append_quoted(out, k);
                out += ": ";
                write(out, e, true);
            }
            out.push_back('}');
            return;
        }
        default: out += v.dump(); return;
    }
}

}  // namespace

bool deep_equal(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) {
        if (a.is_number_float() || b.is_number_float()) return cfg::to_float(a) == cfg::to_float(b);
        return a == b;  // integers of either signedness compare by value
    }
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!deep_equal(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (const auto& [k, v] : a.items()) {
            auto it = b.find(k);
            if (it == b.end() || !deep_equal(v, *it)) return false;
        }
        return true;
    }
    return a == b;
}

std::string float_str(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    return json(d).dump();
}

std::string str(const json& v) {
    std::string out;
    write(out, v, false);
    return out;
}

std::string repr(const json& v) {
    std::string out;
    write(out, v, true);
    return out;
}

}  // namespace osbn::pyv
