#pragma once
// The asset pack file (*.pak): a header, one authenticated index, then the encrypted entries.
// docs/pack-format.md describes the layout byte by byte.
#include <QByteArray>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/pak_crypto.h"
#include "assets/pak_errors.h"

namespace osbn::pak::format {

inline constexpr char MAGIC[8] = {'O', 'S', 'B', 'N', 'P', 'A', 'K', '1'};
inline constexpr uint32_t VERSION = 1;
// PBKDF2-HMAC-SHA256 rounds written by the packer unless told otherwise.
inline constexpr uint32_t DEFAULT_ITERATIONS = 100000;
// What a reader accepts: below is no derivation worth the name, above is a start-up stall.
inline constexpr uint32_t MIN_ITERATIONS = 1000;
inline constexpr uint32_t MAX_ITERATIONS = 5000000;
inline constexpr size_t HEADER_SIZE = 56;
inline constexpr size_t MAX_KEY_BYTES = 4096;
// The largest entry a pack may hold. An entry is decrypted into memory whole before its tag can
// be checked, so a reader refuses, when it opens the pack, any row claiming more.
inline constexpr uint64_t MAX_ENTRY_BYTES = uint64_t(512) << 20;

struct Entry {
    std::string key;      // normalised lookup key
    uint64_t offset = 0;  // of the ciphertext, from the start of the file
    uint64_t size = 0;    // plaintext size = ciphertext size
    crypto::Nonce nonce{};
    crypto::Tag tag{};
};

// Whether `key` is a stored-form key: not empty, at most MAX_KEY_BYTES, lower case, "/"
// separators, relative, no empty, "." or ".." segment, no control character (NUL included).
bool is_normalized_key(std::string_view key);

// One opened pack: the key is derived and the index authenticated and parsed at open; entries
// are decrypted one by one on request. Thread-safe after open (each decrypt opens the file).
class PackFile {
public:
    // Throws PackError with the reason (never the passphrase) when the pack cannot be used.
    static std::unique_ptr<PackFile> open(const std::string& path, std::string_view passphrase);
    ~PackFile();
    PackFile(const PackFile&) = delete;
    PackFile& operator=(const PackFile&) = delete;

    const std::string& path() const { return path_; }
    uint32_t iterations() const { return iterations_; }
    const std::vector<Entry>& entries() const { return entries_; }

    // The plaintext of one entry of this pack. Throws AssetDecryptError when the tag does not
    // match or the file changed; no unauthenticated byte ever leaves this function.
    QByteArray decrypt(const Entry& entry) const;

private:
    PackFile() = default;
    std::string path_;
    crypto::Key key_{};
    uint32_t iterations_ = 0;
    uint64_t file_size_ = 0;
    std::vector<Entry> entries_;
};

// Writes a pack holding `files` (key -> plain file path, keys already normalised and unique) to
// `out_path` atomically. Throws std::runtime_error on failure.
struct SourceFile {
    std::string key;
    std::string path;
};
void write_pack(const std::string& out_path, const std::vector<SourceFile>& files, std::string_view passphrase,
                uint32_t iterations = DEFAULT_ITERATIONS);

}  // namespace osbn::pak::format
