#include "base/config_values.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>

namespace osbn::cfg {
namespace {

const json& empty_object() {
    static const json e = json::object();
    return e;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view strip(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

bool equals_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != b[i]) return false;
    return true;
}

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

// Digits with single underscores between them, starting at s[i]; appends the digits to `out`.
// Returns how many digits were read (0 when none), or -1 for a misplaced underscore.
int read_digits(std::string_view s, size_t& i, std::string& out) {
    int n = 0;
    while (i < s.size()) {
        if (is_digit(s[i])) {
            out.push_back(s[i++]);
            ++n;
        } else if (s[i] == '_') {
            if (n == 0 || i + 1 >= s.size() || !is_digit(s[i + 1])) return -1;
            ++i;
        } else {
            break;
        }
    }
    return n;
}

double float_to_whole(double d) {
    if (std::isnan(d)) throw ValueError("cannot convert float NaN to integer");
    if (std::isinf(d)) throw ValueError("cannot convert float infinity to integer");
    const double t = std::trunc(d);
    if (t >= 9.2233720368547758e18 || t < -9.2233720368547758e18) throw ValueError("integer out of range");
    return t;
}

std::atomic<uint64_t> g_revision{1};

}  // namespace

void append_quoted(std::string& out, std::string_view s) {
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

// ---- members ----

const json* get(const json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

json get_or(const json& obj, std::string_view key, const json& fallback) {
    const json* v = get(obj, key);
    return v ? *v : fallback;
}

const json& sub(const json& obj, std::string_view key) {
    const json* v = get(obj, key);
    return v && v->is_object() ? *v : empty_object();
}

std::string text_at(const json& obj, std::string_view key, const std::string& def) {
    const json* v = get(obj, key);
    return v && v->is_string() ? v->get<std::string>() : def;
}

// ---- truth ----

bool truthy(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return false;
        case json::value_t::boolean: return v.get<bool>();
        case json::value_t::string: return !v.get_ref<const std::string&>().empty();
        case json::value_t::array:
        case json::value_t::object: return !v.empty();
        case json::value_t::number_float: return v.get<double>() != 0.0;
        case json::value_t::number_integer: return v.get<int64_t>() != 0;
        case json::value_t::number_unsigned: return v.get<uint64_t>() != 0;
        default: return true;
    }
}

bool truthy(const json* v) { return v && truthy(*v); }

bool flag_at(const json& obj, std::string_view key, bool def) {
    const json* v = get(obj, key);
    if (!v || v->is_null()) return def;
    return truthy(*v);
}

// ---- text ----

std::optional<double> parse_float(std::string_view text) {
    const std::string_view s = strip(text);
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    const std::string_view body = s.substr(i);
    if (equals_nocase(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
    if (equals_nocase(body, "inf") || equals_nocase(body, "infinity"))
        return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    // Rebuild the number without sign and underscores, checking its shape on the way.
    std::string clean;
    clean.reserve(body.size());
    size_t j = 0;
    const int whole = read_digits(body, j, clean);
    if (whole < 0) return std::nullopt;
    int frac = 0;
    if (j < body.size() && body[j] == '.') {
        clean.push_back('.');
        ++j;
        frac = read_digits(body, j, clean);
        if (frac < 0) return std::nullopt;
    }
    if (whole + frac == 0) return std::nullopt;
    long exp10 = 0;
    if (j < body.size() && (body[j] == 'e' || body[j] == 'E')) {
        clean.push_back('e');
        ++j;
        bool exp_neg = false;
        if (j < body.size() && (body[j] == '+' || body[j] == '-')) {
            exp_neg = body[j] == '-';
            clean.push_back(body[j++]);
        }
        const size_t exp_start = clean.size();
        if (read_digits(body, j, clean) <= 0) return std::nullopt;
        const std::string_view ed(clean.data() + exp_start, clean.size() - exp_start);
        for (char c : ed) {
            exp10 = exp10 * 10 + (c - '0');
            if (exp10 > 100000) break;
        }
        if (exp_neg) exp10 = -exp10;
    }
    if (j != body.size()) return std::nullopt;

    double d = 0.0;
    const auto [ptr, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), d, std::chars_format::general);
    if (ptr != clean.data() + clean.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small zero, as the literal would.
        long magnitude = exp10;
        size_t k = 0;
        long int_digits = 0;
        while (k < clean.size() && clean[k] != '.' && clean[k] != 'e') {
            if (int_digits > 0 || clean[k] != '0') ++int_digits;
            ++k;
        }
        if (int_digits > 0) {
            magnitude += int_digits;
        } else if (k < clean.size() && clean[k] == '.') {
            ++k;
            long zeros = 0;
            while (k < clean.size() && clean[k] == '0') ++zeros, ++k;
            magnitude -= zeros;
        }
        d = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return neg ? -d : d;
}

std::optional<int64_t> parse_int(std::string_view text) {
    const std::string_view s = strip(text);
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    std::string digits;
    if (read_digits(s, i, digits) <= 0 || i != s.size()) return std::nullopt;
    uint64_t acc = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), acc);
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
    const uint64_t lim = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (acc > lim + (neg ? 1 : 0)) return std::nullopt;
    return neg ? static_cast<int64_t>(0 - acc) : static_cast<int64_t>(acc);
}

// ---- conversions ----

double to_float(const json& v) {
    switch (v.type()) {
        case json::value_t::boolean: return v.get<bool>() ? 1.0 : 0.0;
        case json::value_t::number_integer: return static_cast<double>(v.get<int64_t>());
        case json::value_t::number_unsigned: return static_cast<double>(v.get<uint64_t>());
        case json::value_t::number_float: return v.get<double>();
        case json::value_t::string: {
            const std::string& s = v.get_ref<const std::string&>();
            if (const auto d = parse_float(s)) return *d;
            std::string msg = "could not convert string to float: ";
            append_quoted(msg, s);
            throw ValueError(msg);
        }
        default:
            throw ValueError(std::string("float() argument must be a string or a real number, not '") + type_name(v) + "'");
    }
}

bool try_float(const json& v, double& out) {
    if (const auto d = number(v)) {
        out = *d;
        return true;
    }
    return false;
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
        case json::value_t::number_float: return static_cast<int64_t>(float_to_whole(v.get<double>()));
        case json::value_t::string: {
            const std::string& s = v.get_ref<const std::string&>();
            if (const auto n = parse_int(s)) return *n;
            std::string msg = "invalid literal for int() with base 10: ";
            append_quoted(msg, s);
            throw ValueError(msg);
        }
        default:
            throw ValueError(std::string("int() argument must be a string, a bytes-like object or a real number, not '") +
                             type_name(v) + "'");
    }
}

bool try_int(const json& v, int64_t& out) {
    try {
        out = to_int(v);
        return true;
    } catch (const ValueError&) {
        return false;
    }
}

std::optional<double> number(const json& v) {
    switch (v.type()) {
        case json::value_t::boolean: return v.get<bool>() ? 1.0 : 0.0;
        case json::value_t::number_integer: return static_cast<double>(v.get<int64_t>());
        case json::value_t::number_unsigned: return static_cast<double>(v.get<uint64_t>());
        case json::value_t::number_float: return v.get<double>();
        case json::value_t::string: return parse_float(v.get_ref<const std::string&>());
        default: return std::nullopt;
    }
}

// ---- settings values ----

double number_or(const json* v, double def) {
    if (!v || v->is_null()) return def;
    if (v->is_object()) return number_or(get(*v, "default"), def);
    return number(*v).value_or(def);
}

double number_or(const json& v, double def) { return number_or(&v, def); }

double number_at(const json& obj, std::string_view key, double def) { return number_or(get(obj, key), def); }

double param(const json& v, double def, Null null) {
    if (v.is_null() && null == Null::Default) return def;
    if (v.is_object()) {
        const json* d = get(v, "default");
        return d ? to_float(*d) : def;
    }
    return to_float(v);
}

double param_at(const json& obj, std::string_view key, double def, Null null) {
    const json* v = get(obj, key);
    return v ? param(*v, def, null) : def;
}

double plain_at(const json& obj, std::string_view key, double def) {
    const json* v = get(obj, key);
    if (!v) return def;
    if (v->is_object()) {
        const json* d = get(*v, "default");
        if (!d || !d->is_number()) throw ValueError("parameter '" + std::string(key) + "' has no numeric default");
        return d->get<double>();
    }
    if (v->is_number()) return v->get<double>();
    throw ValueError("parameter '" + std::string(key) + "' is not a number: " + v->dump());
}

double master_scale(const json& cfg) { return param_at(cfg, "master_scale", 1.0); }

// ---- number rules ----

double mod(double a, double b) {
    if (b == 0.0) throw ZeroDivisionError("float modulo");
    double r = std::fmod(a, b);
    if (r != 0.0) {
        if ((r < 0.0) != (b < 0.0)) r += b;
    } else {
        r = std::copysign(0.0, b);
    }
    return r;
}

double floordiv(double a, double b) {
    if (b == 0.0) throw ZeroDivisionError("float floor division by zero");
    const double r = std::fmod(a, b);
    double q = (a - r) / b;
    if (r != 0.0 && ((r < 0.0) != (b < 0.0))) q -= 1.0;
    const double fq = std::floor(q);
    if (q - fq > 0.5) return fq + 1.0;
    return q == 0.0 ? std::copysign(0.0, a / b) : fq;
}

double div(double a, double b) {
    if (b == 0.0) throw ZeroDivisionError("float division by zero");
    return a / b;
}

double round_half_even(double x) {
    if (!std::isfinite(x)) return x;
    const double r = std::round(x);  // halves away from zero
    if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
    return r;
}

// ---- revision ----

uint64_t revision() { return g_revision.load(std::memory_order_acquire); }

uint64_t bump_revision() { return g_revision.fetch_add(1, std::memory_order_acq_rel) + 1; }

}  // namespace osbn::cfg
