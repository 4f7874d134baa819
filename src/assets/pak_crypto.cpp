#include "assets/pak_crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace osbn::pak::crypto {
namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

Ctx new_ctx() {
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw CryptoError("cipher context unavailable");
    return ctx;
}

// EVP takes int lengths; feed large buffers in chunks.
constexpr size_t CHUNK = size_t(1) << 30;

}  // namespace

Key derive_key(std::string_view passphrase, const Salt& salt, uint32_t iterations) {
    Key key{};
    if (iterations == 0 || iterations > static_cast<uint32_t>(INT_MAX)) throw CryptoError("bad iteration count");
    if (PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()), salt.data(),
                          static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                          static_cast<int>(key.size()), key.data()) != 1)
        throw CryptoError("key derivation failed");
    return key;
}

void random_bytes(uint8_t* out, size_t n) {
    while (n > 0) {
        const int step = static_cast<int>(std::min<size_t>(n, 1 << 20));
        if (RAND_bytes(out, step) != 1) throw CryptoError("random generator failed");
        out += step;
        n -= static_cast<size_t>(step);
    }
}

namespace {

// One AES-256-GCM context with key, nonce and additional data in place, ready for the payload.
Ctx start_gcm(bool encrypt, const Key& key, const Nonce& nonce, std::string_view aad) {
    Ctx ctx = new_ctx();
    const auto init = encrypt ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
    if (init(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
        init(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1)
        throw CryptoError("cipher set-up failed");
    const auto update = encrypt ? EVP_EncryptUpdate : EVP_DecryptUpdate;
    int len = 0;
    if (!aad.empty() && update(ctx.get(), nullptr, &len, reinterpret_cast<const uint8_t*>(aad.data()),
                               static_cast<int>(aad.size())) != 1)
        throw CryptoError("cipher failed");
    return ctx;
}

}  // namespace

void gcm_encrypt(const Key& key, const Nonce& nonce, std::string_view aad, const uint8_t* in, size_t n,
                 uint8_t* out, Tag& tag) {
    Ctx ctx = start_gcm(true, key, nonce, aad);
    int len = 0;
    for (size_t done = 0; done < n;) {
        const size_t step = std::min(CHUNK, n - done);
        if (EVP_EncryptUpdate(ctx.get(), out + done, &len, in + done, static_cast<int>(step)) != 1)
            throw CryptoError("cipher failed");
        done += step;
    }
    if (EVP_EncryptFinal_ex(ctx.get(), out + n, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag.size()), tag.data()) != 1)
        throw CryptoError("cipher failed");
}

bool gcm_decrypt(const Key& key, const Nonce& nonce, std::string_view aad, const uint8_t* in, size_t n,
                 uint8_t* out, const Tag& tag) {
    GcmDecryptor dec(key, nonce, aad);
    return dec.update(in, n, out) && dec.finish(tag);
}

GcmDecryptor::GcmDecryptor(const Key& key, const Nonce& nonce, std::string_view aad)
    : ctx_(start_gcm(false, key, nonce, aad).release()) {}

GcmDecryptor::~GcmDecryptor() { EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(ctx_)); }

bool GcmDecryptor::update(const uint8_t* in, size_t n, uint8_t* out) {
    auto* ctx = static_cast<EVP_CIPHER_CTX*>(ctx_);
    int len = 0;
    for (size_t done = 0; done < n;) {
        const size_t step = std::min(CHUNK, n - done);
        if (EVP_DecryptUpdate(ctx, out + done, &len, in + done, static_cast<int>(step)) != 1) return false;
        done += step;
    }
    return true;
}

bool GcmDecryptor::finish(const Tag& tag) {
    auto* ctx = static_cast<EVP_CIPHER_CTX*>(ctx_);
    int len = 0;
    uint8_t none[16];
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()), const_cast<uint8_t*>(tag.data())) != 1)
        return false;
    return EVP_DecryptFinal_ex(ctx, none, &len) == 1;
}

void cleanse(void* p, size_t n) { OPENSSL_cleanse(p, n); }

std::array<uint8_t, 32> sha256(const uint8_t* data, size_t n) {
    std::array<uint8_t, 32> out{};
    unsigned int len = 0;
    if (EVP_Digest(data, n, out.data(), &len, EVP_sha256(), nullptr) != 1) throw CryptoError("digest failed");
    return out;
}

}  // namespace osbn::pak::crypto
