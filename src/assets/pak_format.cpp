#include "assets/pak_format.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_set>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace osbn::pak::format {
namespace {

void put_u16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put_u64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
template <size_t N>
void put_bytes(std::string& out, const std::array<uint8_t, N>& a) {
    out.append(reinterpret_cast<const char*>(a.data()), N);
}

// Bounds-checked little-endian reader over the decrypted index.
struct Cursor {
    const uint8_t* p;
    size_t left;
    void need(size_t n) const {
        if (left < n) throw PackError("invalid index (ends early)");
    }
    uint64_t uint(int bytes) {
        need(static_cast<size_t>(bytes));
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint64_t(p[i]) << (8 * i);
        p += bytes;
        left -= static_cast<size_t>(bytes);
        return v;
    }
    template <size_t N>
    void bytes(std::array<uint8_t, N>& a) {
        need(N);
        std::memcpy(a.data(), p, N);
        p += N;
        left -= N;
    }
    std::string text(size_t n) {
        need(n);
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return s;
    }
};

uint64_t get_le(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(p[i]) << (8 * i);
    return v;
}

// A large plaintext is written once into fresh memory: on Linux, ask for huge pages so that
// filling it costs a few page faults instead of one per 4 KiB.
void advise_large_buffer([[maybe_unused]] uint8_t* p, [[maybe_unused]] size_t n) {
#ifdef __linux__
    constexpr uintptr_t HUGE = uintptr_t(2) << 20;
    if (n < 4 * HUGE) return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + HUGE - 1) & ~(HUGE - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + n) & ~(HUGE - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

size_t index_entry_size(const std::string& key) { return 2 + key.size() + 8 + 8 + crypto::NONCE_SIZE + crypto::TAG_SIZE; }

}  // namespace

bool is_normalized_key(std::string_view key) {
    if (key.empty() || key.size() > MAX_KEY_BYTES || key.front() == '/' || key.back() == '/') return false;
    for (char c : key)
        if (c == '\\' || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    // Keys name files once extracted: no segment may climb out of, or collapse into, its folder.
    for (size_t start = 0; start <= key.size();) {
        const size_t end = std::min(key.find('/', start), key.size());
        const std::string_view seg = key.substr(start, end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        start = end + 1;
    }
    // Non-ASCII letters must be in lower case as well.
    const QString q = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    return q == q.toLower() && q.toUtf8() == QByteArray(key.data(), static_cast<qsizetype>(key.size()));
}

std::unique_ptr<PackFile> PackFile::open(const std::string& path, std::string_view passphrase) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) throw PackError("cannot open (" + f.errorString().toStdString() + ")");
    const uint64_t file_size = static_cast<uint64_t>(f.size());
    const QByteArray head = f.read(HEADER_SIZE);
    if (head.size() >= static_cast<qsizetype>(sizeof(MAGIC)) && std::memcmp(head.constData(), MAGIC, sizeof(MAGIC)) != 0)
        throw PackError("not an asset pack");
    if (head.size() < static_cast<qsizetype>(HEADER_SIZE)) throw PackError("truncated (header incomplete)");
    const auto* h = reinterpret_cast<const uint8_t*>(head.constData());
    const uint32_t version = static_cast<uint32_t>(get_le(h + 8, 4));
    if (version != VERSION) throw PackError("unsupported pack version " + std::to_string(version));
    const uint32_t iterations = static_cast<uint32_t>(get_le(h + 12, 4));
    if (iterations < MIN_ITERATIONS || iterations > MAX_ITERATIONS)
        throw PackError("invalid header (iteration count " + std::to_string(iterations) + ")");
    crypto::Salt salt;
    std::memcpy(salt.data(), h + 16, salt.size());
    crypto::Nonce index_nonce;
    std::memcpy(index_nonce.data(), h + 32, index_nonce.size());
    const uint64_t index_len = get_le(h + 48, 8);
    if (index_len < 4 || index_len > file_size - HEADER_SIZE || file_size - HEADER_SIZE - index_len < crypto::TAG_SIZE)
        throw PackError("truncated (index incomplete)");
    const QByteArray sealed = f.read(static_cast<qint64>(index_len + crypto::TAG_SIZE));
    if (static_cast<uint64_t>(sealed.size()) != index_len + crypto::TAG_SIZE) throw PackError("truncated (index incomplete)");

    if (passphrase.empty()) throw PackError("no key available");

    std::unique_ptr<PackFile> pack(new PackFile());
    pack->path_ = path;
    pack->iterations_ = iterations;
    pack->file_size_ = file_size;
    pack->key_ = crypto::derive_key(passphrase, salt, iterations);

    crypto::Tag tag;
    std::memcpy(tag.data(), sealed.constData() + index_len, tag.size());
    std::string index(index_len, '\0');
    const std::string_view aad(head.constData(), HEADER_SIZE);
    if (!crypto::gcm_decrypt(pack->key_, index_nonce, aad, reinterpret_cast<const uint8_t*>(sealed.constData()),
                             index_len, reinterpret_cast<uint8_t*>(index.data()), tag))
        throw PackError("index failed authentication (wrong passphrase or damaged pack)");

    Cursor c{reinterpret_cast<const uint8_t*>(index.data()), index.size()};
    const uint64_t count = c.uint(4);
    const uint64_t data_start = HEADER_SIZE + index_len + crypto::TAG_SIZE;
    // Each index row takes at least 46 bytes: a count above that is a damaged index.
    if (count > index.size() / 46) throw PackError("invalid index (entry count)");
    pack->entries_.reserve(static_cast<size_t>(count));
    std::unordered_set<std::string> seen;
    for (uint64_t i = 0; i < count; ++i) {
        Entry e;
        const size_t key_len = static_cast<size_t>(c.uint(2));
        e.key = c.text(key_len);
        e.offset = c.uint(8);
        e.size = c.uint(8);
        c.bytes(e.nonce);
        c.bytes(e.tag);
        if (key_len > MAX_KEY_BYTES || !is_normalized_key(e.key)) throw PackError("invalid index (key not in stored form)");
        if (!seen.insert(e.key).second) throw PackError("invalid index (duplicate key " + e.key + ")");
        if (e.offset < data_start || e.offset > file_size || e.size > file_size - e.offset)
            throw PackError("truncated (entry data of " + e.key + " missing)");
        if (e.size > MAX_ENTRY_BYTES) throw PackError("invalid index (entry " + e.key + " too large)");
        pack->entries_.push_back(std::move(e));
    }
    if (c.left != 0) throw PackError("invalid index (trailing bytes)");
    // The entries share the data area without overlapping, so together they can never claim
    // more than the file holds.
    std::vector<const Entry*> by_offset;
    by_offset.reserve(pack->entries_.size());
    for (const Entry& e : pack->entries_) by_offset.push_back(&e);
    std::sort(by_offset.begin(), by_offset.end(), [](const Entry* a, const Entry* b) { return a->offset < b->offset; });
    for (size_t i = 1; i < by_offset.size(); ++i)
        if (by_offset[i]->offset < by_offset[i - 1]->offset + by_offset[i - 1]->size)
            throw PackError("invalid index (entries " + by_offset[i - 1]->key + " and " + by_offset[i]->key + " overlap)");
    return pack;
}

PackFile::~PackFile() { crypto::cleanse(key_.data(), key_.size()); }

QByteArray PackFile::decrypt(const Entry& entry) const {
    QFile f(QString::fromStdString(path_));
    if (!f.open(QIODevice::ReadOnly))
        throw AssetDecryptError("[PakLoader] Pack unreadable: " + path_ + " (" + f.errorString().toStdString() + ")");
    if (static_cast<uint64_t>(f.size()) != file_size_)
        throw AssetDecryptError("[PakLoader] Pack changed on disk since start: " + path_);
    QByteArray buf(static_cast<qsizetype>(entry.size), Qt::Uninitialized);
    auto* p = reinterpret_cast<uint8_t*>(buf.data());
    advise_large_buffer(p, static_cast<size_t>(entry.size));
    if (!f.seek(static_cast<qint64>(entry.offset)))
        throw AssetDecryptError("[PakLoader] Pack read failed: " + path_ + " (" + entry.key + ")");
    // Read and decrypt in place chunk by chunk, while each chunk is still in the CPU cache.
    constexpr uint64_t CHUNK = 256 * 1024;
    crypto::GcmDecryptor dec(key_, entry.nonce, entry.key);
    bool ok = true;
    for (uint64_t done = 0; done < entry.size && ok;) {
        const uint64_t step = std::min(CHUNK, entry.size - done);
        if (f.read(reinterpret_cast<char*>(p + done), static_cast<qint64>(step)) != static_cast<qint64>(step)) {
            crypto::cleanse(p, static_cast<size_t>(done));
            throw AssetDecryptError("[PakLoader] Pack read failed: " + path_ + " (" + entry.key + ")");
        }
        ok = dec.update(p + done, static_cast<size_t>(step), p + done);
        done += step;
    }
    if (!ok || !dec.finish(entry.tag)) {
        crypto::cleanse(p, static_cast<size_t>(buf.size()));
        throw AssetDecryptError("[PakLoader] Entry failed authentication: " + entry.key + " (" + path_ + ")");
    }
    return buf;
}

void write_pack(const std::string& out_path, const std::vector<SourceFile>& files, std::string_view passphrase,
                uint32_t iterations) {
    if (passphrase.empty()) throw std::runtime_error("no key available (empty passphrase)");
    if (iterations < MIN_ITERATIONS || iterations > MAX_ITERATIONS)
        throw std::runtime_error("iteration count out of range");
    std::set<std::string> keys;
    uint64_t index_len = 4;
    for (const auto& sf : files) {
        if (sf.key.size() > MAX_KEY_BYTES) throw std::runtime_error("key too long: " + sf.key);
        if (!is_normalized_key(sf.key)) throw std::runtime_error("key not in stored form: " + sf.key);
        if (!keys.insert(sf.key).second) throw std::runtime_error("duplicate key: " + sf.key);
        index_len += index_entry_size(sf.key);
    }

    crypto::Salt salt;
    crypto::random_bytes(salt.data(), salt.size());
    crypto::Key key = crypto::derive_key(passphrase, salt, iterations);
    struct KeyWipe {
        crypto::Key& k;
        ~KeyWipe() { crypto::cleanse(k.data(), k.size()); }
    } wipe{key};

    QSaveFile out(QString::fromStdString(out_path));
    // Unbuffered: every write reports its own failure (a full disk), none is left to a final
    // flush whose error the commit may not see.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw std::runtime_error("cannot write " + out_path + ": " + out.errorString().toStdString());
    const uint64_t data_start = HEADER_SIZE + index_len + crypto::TAG_SIZE;
    // Reserve header and index; they are written last, once every entry's nonce and tag exist.
    if (!out.seek(static_cast<qint64>(data_start))) throw std::runtime_error("cannot write " + out_path);

    std::set<crypto::Nonce> nonces;
    auto fresh_nonce = [&] {
        crypto::Nonce n;
        do crypto::random_bytes(n.data(), n.size());
        while (!nonces.insert(n).second);
        return n;
    };

    std::string index;
    index.reserve(static_cast<size_t>(index_len));
    put_u32(index, static_cast<uint32_t>(files.size()));
    uint64_t offset = data_start;
    for (const auto& sf : files) {
        QFile in(QString::fromStdString(sf.path));
        if (!in.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + sf.path);
        if (static_cast<uint64_t>(in.size()) > MAX_ENTRY_BYTES)
            throw std::runtime_error("file too large for a pack entry (over " + std::to_string(MAX_ENTRY_BYTES >> 20) +
                                     " MiB): " + sf.path);
        QByteArray data = in.readAll();
        if (in.error() != QFileDevice::NoError) throw std::runtime_error("cannot read " + sf.path);
        Entry e;
        e.key = sf.key;
        e.offset = offset;
        e.size = static_cast<uint64_t>(data.size());
        e.nonce = fresh_nonce();
        auto* p = reinterpret_cast<uint8_t*>(data.data());
        crypto::gcm_encrypt(key, e.nonce, e.key, p, static_cast<size_t>(data.size()), p, e.tag);
        if (out.write(data) != data.size()) throw std::runtime_error("cannot write " + out_path);
        offset += e.size;
        put_u16(index, static_cast<uint16_t>(e.key.size()));
        index += e.key;
        put_u64(index, e.offset);
        put_u64(index, e.size);
        put_bytes(index, e.nonce);
        put_bytes(index, e.tag);
    }

    std::string header(MAGIC, sizeof(MAGIC));
    put_u32(header, VERSION);
    put_u32(header, iterations);
    put_bytes(header, salt);
    const crypto::Nonce index_nonce = fresh_nonce();
    put_bytes(header, index_nonce);
    put_u32(header, 0);  // flags
    put_u64(header, index_len);
    crypto::Tag index_tag;
    auto* ip = reinterpret_cast<uint8_t*>(index.data());
    crypto::gcm_encrypt(key, index_nonce, header, ip, index.size(), ip, index_tag);

    if (!out.seek(0) || out.write(header.data(), static_cast<qint64>(header.size())) != static_cast<qint64>(header.size()) ||
        out.write(index.data(), static_cast<qint64>(index.size())) != static_cast<qint64>(index.size()) ||
        out.write(reinterpret_cast<const char*>(index_tag.data()), index_tag.size()) != static_cast<qint64>(index_tag.size()))
        throw std::runtime_error("cannot write " + out_path);
    if (!out.commit()) throw std::runtime_error("cannot write " + out_path + ": " + out.errorString().toStdString());
}

}  // namespace osbn::pak::format
