#include "app/json_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace osbn {

json parse_json(std::string_view text) {
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.remove_prefix(3);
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
    const QString qpath = QString::fromStdString(path);
    const QFileInfo info(qpath);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error) *error = "cannot create folder " + info.absolutePath().toStdString();
        return false;
    }
    QSaveFile out(qpath);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error) *error = out.errorString().toStdString();
        return false;
    }
    if (out.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        if (error) *error = out.errorString().toStdString();
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        if (error) *error = out.errorString().toStdString();
        return false;
    }
    return true;
}

bool write_json_atomic(const std::string& path, const json& value, int indent, bool ensure_ascii,
                       std::string* error) {
    return write_file_atomic(path, dump_json(value, indent, ensure_ascii), error);
}

}  // namespace osbn
