#include "audio/number_rules.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace osbn::audio_num {

std::optional<double> from_text(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    if (b == e) return std::nullopt;
    std::string s(text.substr(b, e - b));
    std::string lower;
    for (char c : s) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    double sign = 1.0;
    std::string body = lower;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        if (body[0] == '-') sign = -1.0;
        body = body.substr(1);
    }
    if (body == "nan") return std::numeric_limits<double>::quiet_NaN();
    if (body == "inf" || body == "infinity") return sign * std::numeric_limits<double>::infinity();
    // Only plain decimal forms: no hex, no embedded blanks.
    for (char c : body) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == '+' || c == '-' || c == '_'))
            return std::nullopt;
    }
    if (body.find('_') != std::string::npos) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> from_json(const json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_string()) return from_text(value.get_ref<const std::string&>());
    return std::nullopt;
}

}  // namespace osbn::audio_num
