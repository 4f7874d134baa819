#include "character/pyvalue.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace osbn::pyv {
namespace {

const char* type_name(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "NoneType";
        case json::value_t::boolean: return "bool";
        case json::value_t::string: return "str";
        case json::value_t::array: return "list";
        case json::value_t::object: return "dict";
        case json::value_t::number_float: return "float";
        default: return "int";
    }
}

std::string strip(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// Digits with single underscores between them, as whole-number literals allow.
bool parse_whole(const std::string& text, int64_t& out) {
    const std::string s = strip(text);
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i >= s.size()) return false;
    unsigned long long acc = 0;
    bool prev_digit = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '_') {
            if (!prev_digit || i + 1 >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i + 1]))) return false;
            prev_digit = false;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        const unsigned d = static_cast<unsigned>(c - '0');
        if (acc > (std::numeric_limits<unsigned long long>::max() - d) / 10) return false;
        acc = acc * 10 + d;
        prev_digit = true;
    }
    const unsigned long long lim = static_cast<unsigned long long>(std::numeric_limits<int64_t>::max());
    if (acc > lim + (neg ? 1 : 0)) return false;
    out = neg ? static_cast<int64_t>(0 - acc) : static_cast<int64_t>(acc);
    return true;
}

bool parse_decimal(const std::string& text, double& out) {
    std::string s = strip(text);
    if (s.empty()) return false;
    // Hexadecimal floats and C's "nan(...)" forms are not decimal numbers.
    for (char c : s)
        if (c == 'x' || c == 'X' || c == '(' || c == ')') return false;
    std::string clean;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '_') {
            if (i == 0 || i + 1 >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i - 1])) ||
                !std::isdigit(static_cast<unsigned char>(s[i + 1])))
                return false;
            continue;
        }
        clean.push_back(s[i]);
    }
    errno = 0;
    char* end = nullptr;
    const double d = std::strtod(clean.c_str(), &end);
    if (end != clean.c_str() + clean.size()) return false;
    out = d;  // overflow gives inf, as the literal would
    return true;
}

int64_t float_to_int(double d) {
    if (std::isnan(d)) throw ValueError("cannot convert float NaN to integer");
    if (std::isinf(d)) throw ValueError("cannot convert float infinity to integer");
    const double t = std::trunc(d);
    if (t >= 9.2233720368547758e18 || t < -9.2233720368547758e18) throw ValueError("integer out of range");
    return static_cast<int64_t>(t);
}

void quote(std::string& out, const std::string& s) {
    out.push_back('\'');
    for (char c : s) {
        if (c == '\\' || c == '\'') out.push_back('\\');
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out.push_back(c);
    }
    out.push_back('\'');
}

void write(std::string& out, const json& v, bool quoted) {
    switch (v.type()) {
        case json::value_t::null: out += "None"; return;
        case json::value_t::boolean: out += v.get<bool>() ? "True" : "False"; return;
        case json::value_t::string:
            if (quoted) quote(out, v.get_ref<const std::string&>());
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
                quote(out, k);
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

bool is_set(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return false;
        case json::value_t::boolean: return v.get<bool>();
        case json::value_t::string: return !v.get_ref<const std::string&>().empty();
        case json::value_t::array:
        case json::value_t::object: return !v.empty();
        case json::value_t::number_float: return v.get<double>() != 0.0;
        case json::value_t::number_integer: return v.get<int64_t>() != 0;
        case json::value_t::number_unsigned: return v.get<uint64_t>() != 0;
        default: return false;
    }
}

bool is_set(const json* v) { return v && is_set(*v); }

const json* get(const json& obj, const std::string& key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

json get_or(const json& obj, const std::string& key, const json& fallback) {
    const json* v = get(obj, key);
    return v ? *v : fallback;
}

bool is_number(const json& v) { return v.is_number(); }
bool is_text(const json& v) { return v.is_string(); }

bool try_int(const json& v, int64_t& out) {
    try {
        out = to_int(v);
        return true;
    } catch (const ValueError&) {
        return false;
    }
}

int64_t to_int(const json& v) {
    switch (v.type()) {
        case json::value_t::boolean: return v.get<bool>() ? 1 : 0;
        case json::value_t::number_integer: return v.get<int64_t>();
        case json::value_t::number_unsigned: {
            const uint64_t u = v.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) throw ValueError("integer out of range");
            return static_cast<int64_t>(u);
        }
        case json::value_t::number_float: return float_to_int(v.get<double>());
        case json::value_t::string: {
            int64_t out = 0;
            if (parse_whole(v.get_ref<const std::string&>(), out)) return out;
            std::string msg = "invalid literal for int() with base 10: ";
            quote(msg, v.get_ref<const std::string&>());
            throw ValueError(msg);
        }
        default:
            throw ValueError(std::string("int() argument must be a string, a bytes-like object or a real number, not '") +
                             type_name(v) + "'");
    }
}

bool try_float(const json& v, double& out) {
    try {
        out = to_float(v);
        return true;
    } catch (const ValueError&) {
        return false;
    }
}

double to_float(const json& v) {
    switch (v.type()) {
        case json::value_t::boolean: return v.get<bool>() ? 1.0 : 0.0;
        case json::value_t::number_integer: return static_cast<double>(v.get<int64_t>());
        case json::value_t::number_unsigned: return static_cast<double>(v.get<uint64_t>());
        case json::value_t::number_float: return v.get<double>();
        case json::value_t::string: {
            double out = 0;
            if (parse_decimal(v.get_ref<const std::string&>(), out)) return out;
            std::string msg = "could not convert string to float: ";
            quote(msg, v.get_ref<const std::string&>());
            throw ValueError(msg);
        }
        default:
            throw ValueError(std::string("float() argument must be a string or a real number, not '") + type_name(v) + "'");
    }
}

bool deep_equal(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) {
        if (a.is_number_float() || b.is_number_float()) return to_float(a) == to_float(b);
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
