// Load pass benchmarks on the demo dunmarch definition, read from the build's demo packs as the
// shipped program reads it:
//  - the full pass with the parsed definition in the host's definition cache (every pass after
//    the first: a settings change, a staged edit);
//  - the full pass with that cache emptied first (the first pass, or a definition changed on
//    disk): the definition is read and parsed again (the asset reader's plaintext cache stays
//    warm, as it does in the program after start-up);
//  - the fast variant swap of the cape between two texture-only variants, on the live
//    configuration and one configuration copy per layer renderer.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

#include "base/log.h"
#include "base/paths.h"
#include "assets/core_path.h"
#include "assets/pak_loader.h"
#include "assets/pak_passphrase.h"
#include "character/load_pass.h"
#include "character/settings_store.h"
#include "character/variant_swap.h"

using osbn::json;
using namespace osbn::character;

namespace {

// The host's side of the pass, doing nothing: what is measured is the pass itself.
struct QuietHost : LoadHost {
    LiveState state;
    std::vector<JsonPtr> renderers;
    LiveState& live() override { return state; }
    void _apply_current_scale(bool) override {}
    void _scale_transition() override {}
    void update_window_flags() override {}
    void _refresh_efficient_mode() override {}
    bool config_window_shown() override { return false; }
    void _build_scroll_content(const std::string&) override {}
    void _schedule_settings_write(const std::string&, const json&) override {}
    double anim_number(const std::string&) override { return 0.0; }
    void set_anim_flag(const std::string&, bool) override {}
    std::vector<JsonPtr> renderer_configs() override { return renderers; }
};

// Once per process: a private user-data folder, the build's packs, dunmarch active with its
// bootstrapped settings file. Returns an error text, empty when ready.
const std::string& setup() {
    static const std::string error = [] {
        static QTemporaryDir appdata;
        qputenv("APPDATA", appdata.path().toUtf8());
        const QString bin = QStringLiteral(OSBN_BINARY_DIR) + "/bin";
        if (!QFileInfo(bin + "/dunmarch.pak").isFile()) return std::string("no demo packs in ") + bin.toStdString();
        qputenv("OSBN_ASSET_ROOT", bin.toUtf8());
        qunsetenv(osbn::pak::PASSPHRASE_ENV);
        osbn::ConsoleCapture quiet;
        osbn::pak::InitOptions o;
        o.asset_root = bin.toStdString();
        o.pack_dirs = {bin.toStdString()};
        osbn::pak::init(o);
        if (!osbn::pak::PAK_MODE()) return std::string("the demo packs did not open");
        osbn::paths::set_active_char("dunmarch");
        osbn::paths::set_active_form("");
        _ensure_default_settings();
        return std::string();
    }();
    return error;
}

void prepare(QuietHost& host) {
    host.state.char_id = "dunmarch";
    host.state.player_level = 5;
}

// Pass lines go to a capture that is replaced now and then, outside the timed region.
struct QuietLog {
    std::optional<osbn::ConsoleCapture> capture;
    int n = 0;
    void tick(benchmark::State& state) {
        if (++n % 256 != 1) return;
        state.PauseTiming();
        capture.reset();
        capture.emplace();
        osbn::clear_log_ring();
        state.ResumeTiming();
    }
};

void BM_LoadPassWarmDefinitionCache(benchmark::State& state) {
    if (!setup().empty()) return state.SkipWithError(setup().c_str());
    QuietHost host;
    prepare(host);
    QuietLog q;
    q.capture.emplace();
    load_hunter_json(host);  // fills the cache
    if (!host.state.hunter_cfg) return state.SkipWithError("the pass published nothing");
    for (auto _ : state) {
        q.tick(state);
        load_hunter_json(host);
        benchmark::DoNotOptimize(host.state.hunter_cfg.get());
    }
    state.counters["effects"] = double((*host.state.hunter_cfg)["effects"].size());
}
BENCHMARK(BM_LoadPassWarmDefinitionCache)->Unit(benchmark::kMicrosecond);

void BM_LoadPassColdDefinitionCache(benchmark::State& state) {
    if (!setup().empty()) return state.SkipWithError(setup().c_str());
    QuietHost host;
    prepare(host);
    QuietLog q;
    for (auto _ : state) {
        state.PauseTiming();
        host.state._core_data_cache.clear();
        state.ResumeTiming();
        q.tick(state);
        load_hunter_json(host);
        benchmark::DoNotOptimize(host.state.hunter_cfg.get());
    }
    if (!host.state.hunter_cfg) state.SkipWithError("the pass published nothing");
}
BENCHMARK(BM_LoadPassColdDefinitionCache)->Unit(benchmark::kMicrosecond);

void BM_FastVariantSwap(benchmark::State& state) {
    if (!setup().empty()) return state.SkipWithError(setup().c_str());
    QuietHost host;
    prepare(host);
    QuietLog q;
    q.capture.emplace();
    load_hunter_json(host);
    if (!host.state.hunter_cfg) return state.SkipWithError("the pass published nothing");
    // One configuration copy per layer renderer, as the frame pipeline hands them out.
    for (const auto& [name, fx] : (*host.state.hunter_cfg)["effects"].items())
        if (fx.is_object() && fx.contains("layer")) host.renderers.push_back(std::make_shared<json>(*host.state.hunter_cfg));
    const char* ids[] = {"classic", "midnight"};
    int i = 0;
    for (auto _ : state) {
        q.tick(state);
        if (!swap_variant(host, "cape", ids[i++ & 1])) return state.SkipWithError("the swap declined");
    }
    state.counters["configs"] = double(host.renderers.size() + 1);
}
BENCHMARK(BM_FastVariantSwap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
