#pragma once
// The cryptographic primitives of the asset packs, on OpenSSL's libcrypto: PBKDF2-HMAC-SHA256
// key derivation, AES-256-GCM with the tag always checked, random bytes and SHA-256.
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace osbn::pak::crypto {

inline constexpr size_t KEY_SIZE = 32;
inline constexpr size_t SALT_SIZE = 16;
inline constexpr size_t NONCE_SIZE = 12;
inline constexpr size_t TAG_SIZE = 16;

using Key = std::array<uint8_t, KEY_SIZE>;
using Nonce = std::array<uint8_t, NONCE_SIZE>;
using Tag = std::array<uint8_t, TAG_SIZE>;
using Salt = std::array<uint8_t, SALT_SIZE>;

struct CryptoError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// PBKDF2-HMAC-SHA256(passphrase, salt, iterations) -> 32-byte AES key.
Key derive_key(std::string_view passphrase, const Salt& salt, uint32_t iterations);

// Fills `out` with cryptographically strong random bytes (throws CryptoError when the RNG fails).
void random_bytes(uint8_t* out, size_t n);

// AES-256-GCM. `in` and `out` may be the same buffer (in place).
// encrypt writes the tag; decrypt returns false when the tag does not match, in which case the
// contents of `out` are unspecified and must not be used (callers wipe or drop them).
void gcm_encrypt(const Key& key, const Nonce& nonce, std::string_view aad, const uint8_t* in, size_t n,
                 uint8_t* out, Tag& tag);
bool gcm_decrypt(const Key& key, const Nonce& nonce, std::string_view aad, const uint8_t* in, size_t n,
                 uint8_t* out, const Tag& tag);

// AES-256-GCM decryption fed piece by piece (so a large entry can be read and decrypted in
// cache-sized chunks). The plaintext pieces are unauthenticated until finish() returns true.
class GcmDecryptor {
public:
    GcmDecryptor(const Key& key, const Nonce& nonce, std::string_view aad);
    ~GcmDecryptor();
    GcmDecryptor(const GcmDecryptor&) = delete;
    GcmDecryptor& operator=(const GcmDecryptor&) = delete;
    bool update(const uint8_t* in, size_t n, uint8_t* out);
    bool finish(const Tag& tag);

private:
    void* ctx_;
};

// Overwrites memory in a way the compiler does not drop.
void cleanse(void* p, size_t n);

// SHA-256 of a byte range.
std::array<uint8_t, 32> sha256(const uint8_t* data, size_t n);

}  // namespace osbn::pak::crypto
