// Asset reader benchmarks:
//  - a cold pack read of a large entry against OpenSSL's raw AES-256-GCM on the same bytes;
//  - opening and indexing the demo packs against one key derivation;
//  - the plaintext cache holds each asset once however often it is read.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <set>

#include "base/log.h"
#include "assets/pak_build.h"
#include "assets/pak_crypto.h"
#include "assets/pak_format.h"
#include "assets/pak_loader.h"
#include "assets/pak_passphrase.h"

namespace pak = osbn::pak;
namespace fmt = osbn::pak::format;

namespace {

constexpr const char* PASS = "bench-pass";

QTemporaryDir& scratch() {
    static QTemporaryDir d;
    return d;
}

QByteArray noise(qsizetype n) {
    QByteArray b(n, Qt::Uninitialized);
    pak::crypto::random_bytes(reinterpret_cast<uint8_t*>(b.data()), static_cast<size_t>(n));
    return b;
}

// A pack holding one entry of `mb` MiB at "big/<mb>.bin" (written once per size).
QString big_pack_dir(int mb) {
    const QString dir = scratch().path() + "/big" + QString::number(mb);
    if (QFile::exists(dir + "/big.pak")) return dir;
    QDir().mkpath(dir + "/tree/big");
    QFile f(dir + "/tree/big/" + QString::number(mb) + ".bin");
    f.open(QIODevice::WriteOnly);
    f.write(noise(qsizetype(mb) << 20));
    f.close();
    fmt::write_pack((dir + "/big.pak").toStdString(), {{"big/" + std::to_string(mb) + ".bin", f.fileName().toStdString()}},
                    PASS);
    return dir;
}

void quiet_init(const QString& root, const std::vector<std::string>& dirs, const std::string& pass = PASS) {
    osbn::ConsoleCapture swallow;
    pak::InitOptions o;
    o.asset_root = root.toStdString();
    o.pack_dirs = dirs;
    o.passphrase = pass;
    pak::init(o);
}

void BM_ColdPackRead(benchmark::State& state) {
    const int mb = static_cast<int>(state.range(0));
    const QString dir = big_pack_dir(mb);
    const std::string path = "animations/big/" + std::to_string(mb) + ".bin";
    for (auto _ : state) {
        state.PauseTiming();
        quiet_init(dir, {dir.toStdString()});  // a fresh reader: nothing cached
        state.ResumeTiming();
        QByteArray b = pak::read(path);
        benchmark::DoNotOptimize(b.constData());
        state.PauseTiming();
        b = QByteArray();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (int64_t(mb) << 20));
}
BENCHMARK(BM_ColdPackRead)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same entry straight from the pack file, without the reader around it.
void BM_PackEntryDecrypt(benchmark::State& state) {
    const int mb = static_cast<int>(state.range(0));
    const QString dir = big_pack_dir(mb);
    const auto pack = fmt::PackFile::open((dir + "/big.pak").toStdString(), PASS);
    for (auto _ : state) {
        QByteArray b = pack->decrypt(pack->entries().front());
        benchmark::DoNotOptimize(b.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (int64_t(mb) << 20));
}
BENCHMARK(BM_PackEntryDecrypt)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

// A sealed buffer of n random bytes and what opens it, for the raw decryption floors below.
struct SealedNoise {
    pak::crypto::Key key{};
    pak::crypto::Nonce nonce{};
    pak::crypto::Tag tag{};
    QByteArray cipher;

    explicit SealedNoise(size_t n) : cipher(qsizetype(n), Qt::Uninitialized) {
        pak::crypto::random_bytes(key.data(), key.size());
        const QByteArray plain = noise(qsizetype(n));
        pak::crypto::gcm_encrypt(key, nonce, "big/x.bin", reinterpret_cast<const uint8_t*>(plain.constData()), n,
                                 reinterpret_cast<uint8_t*>(cipher.data()), tag);
    }
    bool open_into(QByteArray& out) const {
        return pak::crypto::gcm_decrypt(key, nonce, "big/x.bin", reinterpret_cast<const uint8_t*>(cipher.constData()),
                                        size_t(cipher.size()), reinterpret_cast<uint8_t*>(out.data()), tag);
    }
};

// The floor: OpenSSL's AES-256-GCM decryption of the same number of bytes, in memory, into a
// buffer that already exists.
void BM_RawGcmDecrypt(benchmark::State& state) {
    const size_t n = size_t(state.range(0)) << 20;
    const SealedNoise sealed(n);
    QByteArray out(qsizetype(n), Qt::Uninitialized);
    std::memset(out.data(), 0, n);
    for (auto _ : state) {
        if (!sealed.open_into(out)) state.SkipWithError("tag mismatch");
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_RawGcmDecrypt)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same, into a new buffer each time, as any cache that keeps the plaintext must: the page
// faults of fresh memory are part of every cold read.
void BM_RawGcmDecryptFreshBuffer(benchmark::State& state) {
    const size_t n = size_t(state.range(0)) << 20;
    const SealedNoise sealed(n);
    for (auto _ : state) {
        QByteArray out(qsizetype(n), Qt::Uninitialized);
        if (!sealed.open_into(out)) state.SkipWithError("tag mismatch");
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_RawGcmDecryptFreshBuffer)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

// The demo packs beside the program when the build made them; else a stand-in of the same
// shape (one pack per top-level folder, a few hundred small entries). Sets the passphrase to use.
std::string g_demo_pass = PASS;
QString demo_pack_dir() {
    const QString bin = QStringLiteral(OSBN_BINARY_DIR) + "/bin";
    if (!QDir(bin).entryList({"*.pak"}, QDir::Files).isEmpty()) {
        g_demo_pass = pak::passphrase();  // the build's packs
        return bin;
    }
    const QString dir = scratch().path() + "/demo";
    if (QDir(dir + "/packs").exists()) return dir + "/packs";
    for (const char* top : {"_defaults", "dunmarch", "interface", "korvel", "nomvek", "quillet", "tismore"})
        for (int i = 0; i < 60; ++i) {
            const QString p = dir + "/tree/" + top + "/textures/t" + QString::number(i) + ".png";
            QDir().mkpath(QFileInfo(p).absolutePath());
            QFile f(p);
            f.open(QIODevice::WriteOnly);
            f.write(noise(20000));
        }
    pak::build::Options opt;
    opt.split = true;
    pak::build::build_packs((dir + "/tree").toStdString(), (dir + "/packs").toStdString(), PASS, opt);
    return dir + "/packs";
}

void BM_OpenDemoPacks(benchmark::State& state) {
    const QString dir = demo_pack_dir();
    const size_t packs = static_cast<size_t>(QDir(dir).entryList({"*.pak"}, QDir::Files).size());
    for (auto _ : state) quiet_init(dir, {dir.toStdString()}, g_demo_pass);
    state.counters["packs"] = double(pak::loaded_packs().size());
    state.counters["entries"] = 0;
    size_t entries = 0;
    for (const auto& p : pak::loaded_packs()) entries += fmt::PackFile::open(p, g_demo_pass)->entries().size();  // one expression
    state.counters["entries"] = double(entries);
    if (pak::loaded_packs().size() != packs) state.SkipWithError("a pack was skipped (other passphrase?)");
}
BENCHMARK(BM_OpenDemoPacks)->Unit(benchmark::kMillisecond)->UseRealTime();

// One derivation at the packer's iteration count: what each pack pays once at open.
void BM_DeriveKeyOnce(benchmark::State& state) {
    pak::crypto::Salt salt{};
    for (auto _ : state) benchmark::DoNotOptimize(pak::crypto::derive_key(PASS, salt, fmt::DEFAULT_ITERATIONS));
}
BENCHMARK(BM_DeriveKeyOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every asset of the demo packs read ten times: the cache must hold each one once.
void BM_CacheHoldsEachAssetOnce(benchmark::State& state) {
    const QString dir = demo_pack_dir();
    std::vector<std::string> keys;
    uint64_t unique_bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        quiet_init(dir, {dir.toStdString()}, g_demo_pass);
        keys.clear();
        unique_bytes = 0;
        for (const auto& p : pak::loaded_packs()) {
            const auto pack = fmt::PackFile::open(p, g_demo_pass);
            for (const auto& e : pack->entries()) keys.push_back(e.key);
        }
        state.ResumeTiming();
        std::set<const char*> buffers;
        for (int round = 0; round < 10; ++round)
            for (const auto& k : keys) {
                const QByteArray b = pak::read(k);
                if (round == 0) unique_bytes += uint64_t(b.size());
                buffers.insert(b.constData());
            }
        state.counters["distinct_buffers_per_asset"] = double(buffers.size()) / double(keys.size());
    }
    const pak::Stats s = pak::stats();
    state.counters["assets"] = double(keys.size());
    state.counters["cached_assets"] = double(s.cached_assets);
    state.counters["cache_bytes_per_asset_byte"] = double(s.cached_bytes) / double(unique_bytes);
}
BENCHMARK(BM_CacheHoldsEachAssetOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
