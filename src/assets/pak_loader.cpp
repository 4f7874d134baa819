// The asset reader over the encrypted packs and the plain development tree.
#include "assets/pak_loader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <variant>

#include "base/log.h"
#include "base/log_once.h"
#include "base/paths.h"
#include "assets/pak_format.h"
#include "assets/pak_passphrase.h"

namespace osbn::pak {
namespace {

// One key of the merged index, with its plaintext once decrypted. The index is fixed after
// init, so lookups need no lock; each slot guards its own first decryption, so concurrent
// readers of one asset decrypt it once and the cache holds it once.
struct Slot {
    const format::PackFile* pack = nullptr;
    const format::Entry* entry = nullptr;
    std::mutex m;
    bool done = false;
    QByteArray plain;
};

struct Store {
    bool pak_mode = false;
    std::string root;
    std::vector<std::unique_ptr<format::PackFile>> packs;
    std::unordered_map<std::string, std::unique_ptr<Slot>> index;
    std::vector<std::string> order;  // keys in index order: packs in load order, then entries
    std::atomic<uint64_t> cached_assets{0};
    std::atomic<uint64_t> cached_bytes{0};
};

std::mutex g_store_mutex;
std::shared_ptr<Store> g_store;

std::mutex g_stats_mutex;
Stats g_stats;

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::string lower_text(std::string_view s) {
    bool ascii = true;
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    if (!ascii) return qs(s).toLower().toStdString();
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string slashes(std::string_view s) {
    std::string out(s);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// The root without a trailing "/" (and "\" as "/"), in the spellings a caller may have joined.
std::vector<std::string> root_forms(const std::string& root) {
    std::vector<std::string> forms;
    if (root.empty()) return forms;
    std::string raw = slashes(root);
    while (raw.size() > 1 && raw.back() == '/') raw.pop_back();
    forms.push_back(raw);
    const std::string clean = QDir::cleanPath(qs(raw)).toStdString();
    if (clean != raw) forms.push_back(clean);
    return forms;
}

std::string normalize_with_root(std::string_view path, const std::string& root) {
    std::string p = lower_text(slashes(path));
    for (const std::string& r : root_forms(root)) {
        const std::string lr = lower_text(r) + "/";
        if (lr.size() > 1 && p.size() > lr.size() && p.compare(0, lr.size(), lr) == 0) {
            p.erase(0, lr.size());
            break;
        }
    }
    if (p.rfind("animations/", 0) == 0) p.erase(0, 11);
    if (const auto pos = p.find("/animations/"); pos != std::string::npos) p.erase(0, pos + 12);
    return p;
}

bool env_flag(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::string_view(v) != "0";
}

std::shared_ptr<Store> build_store(const InitOptions& o) {
    auto store = std::make_shared<Store>();
    store->root = o.asset_root;
    const std::string tree = o.asset_root + "/animations";
    if (o.force_dev) {
        osbn::log("[PakLoader] Development mode (" + std::string(DEV_MODE_ENV) + "): plain asset tree at " + tree);
        return store;
    }

    std::vector<std::string> files;
    std::set<QString> seen_dirs;
    for (const std::string& d : o.pack_dirs) {
        if (d.empty()) continue;
        const QFileInfo di(qs(d));
        if (!di.isDir()) continue;
        if (!seen_dirs.insert(di.canonicalFilePath()).second) continue;
        QDir dir(qs(d));
        QStringList names = dir.entryList({QStringLiteral("*.pak")}, QDir::Files | QDir::Readable);
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return a.toUtf8() < b.toUtf8();
        });
        for (const QString& n : names) files.push_back(dir.filePath(n).toStdString());
    }

    // Key derivation dominates opening; packs are independent, so they open side by side and
    // are merged afterwards in discovery order.
    const std::string pass = o.passphrase ? *o.passphrase : passphrase();
    using Result = std::variant<std::unique_ptr<format::PackFile>, std::string>;
    std::vector<std::future<Result>> jobs;
    for (const std::string& f : files)
        jobs.push_back(std::async(std::launch::async, [f, &pass]() -> Result {
            try {
                return format::PackFile::open(f, pass);
            } catch (const std::exception& e) {
                return std::string(e.what());
            }
        }));

    for (size_t i = 0; i < files.size(); ++i) {
        Result r = jobs[i].get();
        if (auto* err = std::get_if<std::string>(&r)) {
            osbn::log("[PakLoader] " + files[i] + " skipped (non-fatal): " + *err);
            continue;
        }
        auto pack = std::move(std::get<std::unique_ptr<format::PackFile>>(r));
        size_t replaced = 0;
        for (const format::Entry& e : pack->entries()) {
            auto [it, added] = store->index.try_emplace(e.key);
            if (added) {
                it->second = std::make_unique<Slot>();
                store->order.push_back(e.key);
            } else {
                ++replaced;  // a later pack wins; the key keeps its first place in the order
            }
            it->second->pack = pack.get();
            it->second->entry = &e;
        }
        const std::string name = QFileInfo(qs(files[i])).fileName().toStdString();
        osbn::log("[PakLoader] Loaded " + name + " (" + std::to_string(pack->entries().size()) + " entries)");
        if (replaced > 0)
            osbn::log("[PakLoader] " + name + ": " + std::to_string(replaced) +
                      " key(s) replace entries of earlier packs");
        store->packs.push_back(std::move(pack));
    }
    store->pak_mode = !store->packs.empty();
    if (!store->pak_mode) osbn::log("[PakLoader] No asset packs found - development mode, plain asset tree at " + tree);
    return store;
}

std::shared_ptr<Store> store() {
    std::lock_guard lock(g_store_mutex);
    if (!g_store) g_store = build_store(default_init_options());
    return g_store;
}

// Development mode: relative paths resolve against the asset root, never the working folder;
// inside the root, names that miss are matched again without regard to case.
QString resolve_plain(const std::string& path, const std::string& root) {
    QString p = qs(path).replace('\\', '/');
    if (p.isEmpty()) return p;
    const QString qroot = qs(slashes(root));
    QString base, rel;
    if (QFileInfo(p).isRelative()) {
        if (qroot.isEmpty()) return p;
        base = qroot;
        rel = p;
    } else {
        for (const std::string& r : root_forms(root)) {
            const QString rr = qs(r);
            if (p.size() > rr.size() + 1 && p.startsWith(rr + "/", Qt::CaseInsensitive)) {
                base = p.left(rr.size());
                rel = p.mid(rr.size() + 1);
                break;
            }
        }
        if (base.isEmpty()) return p;
    }
    const QString direct = base + "/" + rel;
    if (QFileInfo::exists(direct)) return direct;
    QString cur = base;
    const QStringList segs = rel.split('/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < segs.size(); ++i) {
        QString cand = cur + "/" + segs[i];
        if (!QFileInfo::exists(cand) && segs[i] != "." && segs[i] != "..") {
            QStringList names = QDir(cur).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            std::sort(names.begin(), names.end());
            for (const QString& n : names)
                if (n.compare(segs[i], Qt::CaseInsensitive) == 0) {
                    cand = cur + "/" + n;
                    break;
                }
        }
        cur = cand;
    }
    if (rel.endsWith('/')) cur += "/";
    return cur;
}

std::string not_found_text(const std::string& key, const std::string& path) {
    return "[PakLoader] Asset not found in pak(s): " + key + " (from " + path + ")";
}

QByteArray read_slot(Store& s, Slot& slot) {
    std::lock_guard lock(slot.m);
    if (slot.done) {
        std::lock_guard st(g_stats_mutex);
        ++g_stats.cache_hits;
        return slot.plain;
    }
    QElapsedTimer t;
    t.start();
    QByteArray plain = slot.pack->decrypt(*slot.entry);  // throws: nothing is cached, a later read retries
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    {
        std::lock_guard st(g_stats_mutex);
        ++g_stats.cold_count;
        g_stats.cold_total_ms += ms;
        g_stats.cold_total_b += static_cast<uint64_t>(plain.size());
    }
    slot.plain = plain;
    slot.done = true;
    s.cached_assets.fetch_add(1);
    s.cached_bytes.fetch_add(static_cast<uint64_t>(plain.size()));
    return plain;
}

QByteArray read_plain_file(const std::string& path, const std::string& root) {
    const QString resolved = resolve_plain(path, root);
    const QFileInfo info(resolved);
    if (info.isDir()) throw std::runtime_error("[Errno 21] Is a directory: '" + path + "'");
    QFile f(resolved);
    if (resolved.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw AssetNotFound("[Errno 2] No such file or directory: '" + path + "'");
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw std::runtime_error("[Errno 5] Input/output error: '" + path + "'");
    return data;
}

// Universal newlines, as a text stream gives them.
QByteArray text_newlines(QByteArray b) {
    if (!b.contains('\r')) return b;
    b.replace("\r\n", "\n");
    b.replace('\r', '\n');
    return b;
}

bool is_utf8_name(std::string_view enc) {
    const std::string e = lower_text(enc);
    return e.empty() || e == "utf-8" || e == "utf8" || e == "utf_8";
}

}  // namespace

InitOptions default_init_options() {
    InitOptions o;
    o.asset_root = paths::temp_dir();
    o.pack_dirs = {paths::temp_dir(), paths::user_data_dir()};
    o.force_dev = env_flag(DEV_MODE_ENV);
    return o;
}

void init() { (void)store(); }

void init(const InitOptions& options) {
    auto fresh = build_store(options);
    std::lock_guard lock(g_store_mutex);
    g_store = std::move(fresh);
}

std::vector<std::string> loaded_packs() {
    std::vector<std::string> out;
    for (const auto& p : store()->packs) out.push_back(p->path());
    return out;
}

bool PAK_MODE() { return store()->pak_mode; }

std::string asset_root() {
    {
        std::lock_guard lock(g_store_mutex);
        if (g_store) return g_store->root;
    }
    return paths::temp_dir();
}

std::string _normalize(std::string_view path) { return normalize_with_root(path, asset_root()); }

std::string plain_path(const std::string& path) {
    const auto s = store();
    if (s->pak_mode) return path;
    return resolve_plain(path, s->root).toStdString();
}

bool exists(const std::string& path) {
    try {
        const auto s = store();
        if (s->pak_mode) return s->index.count(normalize_with_root(path, s->root)) > 0;
        if (path.empty()) return false;
        return QFileInfo::exists(resolve_plain(path, s->root));
    } catch (...) {
        osbn::log_caught_once("[PakLoader] ", "exists");
        return false;
    }
}

QByteArray read(const std::string& path) {
    const auto s = store();
    if (!s->pak_mode) return read_plain_file(path, s->root);
    const std::string key = normalize_with_root(path, s->root);
    const auto it = s->index.find(key);
    if (it == s->index.end()) throw AssetNotFound(not_found_text(key, path));
    return read_slot(*s, *it->second);
}

QByteArray open(const std::string& path, std::string_view mode, std::string_view encoding) {
    // Read modes only: the asset tree is never written through the reader.
    const std::string m(mode);
    const bool valid = !m.empty() && m.size() <= 2 && std::count(m.begin(), m.end(), 'r') == 1 &&
                       m.find_first_not_of("rbt") == std::string::npos &&
                       !(m.find('b') != std::string::npos && m.find('t') != std::string::npos) &&
                       !(m.size() == 2 && m[0] == m[1]);
    if (!valid)
        throw std::invalid_argument("[PakLoader] open: assets open for reading only (\"r\", \"rt\" or \"rb\"), not \"" + m + "\"");
    QByteArray bytes = read(path);
    if (m.find('b') != std::string::npos) return bytes;
    if (is_utf8_name(encoding)) {
        QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        (void)QString(dec.decode(bytes));
        if (dec.hasError()) throw std::runtime_error("'utf-8' codec can't decode " + path);
        return text_newlines(std::move(bytes));
    }
    QStringDecoder dec(std::string(encoding).c_str(), QStringConverter::Flag::ConvertInitialBom);
    if (!dec.isValid()) throw std::invalid_argument("unknown encoding: " + std::string(encoding));
    const QString text = dec.decode(bytes);
    if (dec.hasError()) throw std::runtime_error("'" + std::string(encoding) + "' codec can't decode " + path);
    return text_newlines(text.toUtf8());
}

std::vector<std::string> list_dir(const std::string& dir_path) {
    const auto s = store();
    std::vector<std::string> out;
    if (!s->pak_mode) {
        const QString dir = resolve_plain(dir_path, s->root);
        if (dir.isEmpty() || !QFileInfo(dir).isDir()) return out;
        for (const QString& name :
             QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted))
            out.push_back(name.toStdString());
        return out;
    }
    const std::string prefix = normalize_with_root(dir_path, s->root) + "/";
    for (const std::string& key : s->order) {
        if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) continue;
        if (key.find('/', prefix.size()) != std::string::npos) continue;
        out.push_back(key.substr(prefix.size()));
    }
    return out;
}

json load_json(const std::string& path) {
    const QByteArray b = read(path);
    return parse_json(std::string_view(b.constData(), static_cast<size_t>(b.size())));
}

QPixmap load_pixmap(const std::string& path) {
    const auto s = store();
    if (!s->pak_mode) return QPixmap(resolve_plain(path, s->root));
    QPixmap pm;
    pm.loadFromData(read(path));  // undecodable bytes leave it null
    return pm;
}

QImage load_image(const std::string& path) {
    QImage img = QImage::fromData(read(path));
    if (img.isNull()) throw std::runtime_error("cannot identify image file '" + path + "'");
    return img;
}

QImage try_load_image(const std::string& path, std::string* error) {
    std::string why;
    try {
        QImage img = QImage::fromData(read(path));
        if (!img.isNull()) return img;
        why = "cannot identify image file '" + path + "'";
    } catch (const std::exception& e) {
        why = e.what();
    }
    // Only the plain tree may stand in for an asset; in pack mode a loose file beside the
    // program must never replace a missing or tampered entry.
    const auto s = store();
    if (!s->pak_mode) {
        QImage img(resolve_plain(path, s->root));
        if (!img.isNull()) return img;
    }
    if (error) *error = why;
    return {};
}

void reset_stats() {
    std::lock_guard st(g_stats_mutex);
    g_stats.cold_count = 0;
    g_stats.cold_total_ms = 0;
    g_stats.cold_total_b = 0;
    g_stats.cache_hits = 0;
}

Stats stats() {
    Stats out;
    {
        std::lock_guard st(g_stats_mutex);
        out = g_stats;
    }
    const auto s = store();
    out.cached_assets = s->cached_assets.load();
    out.cached_bytes = s->cached_bytes.load();
    return out;
}

void print_stats(const std::string& label) {
    Stats s;
    {
        std::lock_guard st(g_stats_mutex);
        s = g_stats;
    }
    char nums[96];
    std::snprintf(nums, sizeof nums, "%.0fms, %.1f MB", s.cold_total_ms,
                  static_cast<double>(s.cold_total_b) / 1048576.0);
    osbn::log("[PakLoader] " + label + ": decrypts=" + std::to_string(s.cold_count) + " (" + nums +
              ") cache_hits=" + std::to_string(s.cache_hits));
}

}  // namespace osbn::pak
