#include "base/json_io.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include "base/save_file.h"

namespace osbn {
namespace {

// Throws a parse error when arrays and objects nest deeper than MAX_JSON_DEPTH. Brackets inside
// strings do not count; text that is no JSON at all is left to the parser.
void check_depth(std::string_view text) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_JSON_DEPTH)
                throw json::parse_error::create(101, i + 1,
                                                "nesting deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels",
                                                nullptr);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

bool read_bytes(const QString& path, QByteArray& out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    out = f.readAll();
    return f.error() == QFileDevice::NoError;
}

}  // namespace

json parse_json(std::string_view text) {
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.remove_prefix(3);
    check_depth(text);
    return json::parse(text.begin(), text.end());
}

json read_json_file(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("[Errno 2] No such file or directory: '" + path + "'");
    const QByteArray data = f.readAll();
    return parse_json(std::string_view(data.constData(), static_cast<size_t>(data.size())));
}

std::string dump_json(const json& value, int indent, bool ensure_ascii) {
    return value.dump(indent, ' ', ensure_ascii, json::error_handler_t::replace);
}

bool write_file_atomic(const std::string& path, std::string_view bytes, std::string* error) {
    return save_file(path, bytes, error);
}

bool write_json_atomic(const std::string& path, const json& value, int indent, bool ensure_ascii,
                       std::string* error) {
    return write_file_atomic(path, dump_json(value, indent, ensure_ascii), error);
}

KeptAside keep_aside(const std::string& path, const std::string& suffix) {
    KeptAside r;
    const QString qpath = QString::fromStdString(path);
    QByteArray bytes;
    if (!QFileInfo(qpath).isFile() || !read_bytes(qpath, bytes)) {
        r.error = "cannot read " + path;
        return r;
    }
    const QString base = qpath + QString::fromStdString(suffix);
    constexpr int MAX_COPIES = 1000;
    for (int n = 1; n <= MAX_COPIES; ++n) {
        const QString candidate = n == 1 ? base : base + "." + QString::number(n);
        const QFileInfo ci(candidate);
        r.path = candidate.toStdString();
        r.file_name = ci.fileName().toStdString();
        if (ci.exists() || ci.isSymLink()) {
            QByteArray have;
            if (ci.isFile() && read_bytes(candidate, have) && have == bytes) {
                r.ok = true;
                return r;
            }
            continue;
        }
        std::string error;
        if (!write_file_atomic(r.path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &error)) {
            r.error = error;
            return r;
        }
        r.ok = r.fresh = true;
        return r;
    }
    r.error = "too many kept copies of " + path;
    return r;
}

}  // namespace osbn
