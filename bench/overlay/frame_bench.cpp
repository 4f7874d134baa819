// CPU cost of a whole frame at 2x supersampling on the real overlay host with the demo dunmarch
// character (body and feet from the demo packs), and of an empty frame (no layers) in the same
// run. Each iteration paints one frame and waits for the GL work (glFinish), so the real time
// includes Mesa's render threads; the CPU time is the GUI thread's share.
//
//   xvfb-run -a -s '-screen 0 2560x3000x24 +extension GLX +render -noreset' build/bench-bin/bench_overlay_frame
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

#include "animations/general/gl_util.h"
#include "app/paths.h"
#include "assets/core_path.h"
#include "assets/pak_loader.h"
#include "audio/sound_effects.h"
#include "character/settings_store.h"
#include "overlay/canvas.h"
#include "overlay/overlay_host.h"

using osbn::overlay::OverlayHost;

namespace {

OverlayHost* g_host = nullptr;

void pump_ms(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void paint_one_frame(OverlayHost& host) {
    host.repaint();
    host.makeCurrent();
    osbn::gl::funcs().glFinish();
    host.doneCurrent();
}

void frame_counters(benchmark::State& state) {
    state.counters["layers"] = double(g_host->layer_renderers.size());
    state.counters["ssaa_w"] = g_host->_ssaa_w;
    state.counters["ssaa_h"] = g_host->_ssaa_h;
}

void BM_FrameDemoCharacter(benchmark::State& state) {
    for (auto _ : state) paint_one_frame(*g_host);
    frame_counters(state);
}
BENCHMARK(BM_FrameDemoCharacter)->Unit(benchmark::kMillisecond)->MinTime(5.0);

void BM_FrameEmpty(benchmark::State& state) {
    // No layers: clear, queue, blit; everything else of the frame stays.
    osbn::anim::LayerRegistry saved = g_host->layer_renderers;
    g_host->layer_renderers.clear();
    for (auto _ : state) paint_one_frame(*g_host);
    frame_counters(state);
    g_host->layer_renderers = saved;
}
BENCHMARK(BM_FrameEmpty)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir data;
    qputenv("APPDATA", data.path().toUtf8());
    qputenv("OSBN_ASSET_ROOT", OSBN_BUILD_BIN);
    qputenv("SDL_AUDIODRIVER", "dummy");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    osbn::SoundManager::_set_worker_executable(OSBN_BUILD_BIN "/ostrebane");
    osbn::paths::set_active_char("dunmarch");
    osbn::pak::init();
    osbn::character::_ensure_default_settings();
    osbn::overlay::load_canvas_from_core(osbn::core_json_path());
    {
        OverlayHost host{osbn::overlay::PlayerInit{}};
        host.show();
        for (int i = 0; i < 400 && !host.isValid(); ++i) pump_ms(5);
        host._initial_boot = false;
        host.load_hunter_json();
        host._do_boot_fadein();
        pump_ms(1500);  // boot ramp and first textures
        std::printf("pack mode: %s, canvas %dx%d, layers %zu, supersampled target %dx%d\n",
                    osbn::pak::PAK_MODE() ? "yes" : "no", osbn::overlay::WIN_WIDTH(), osbn::overlay::WIN_HEIGHT(),
                    host.layer_renderers.size(), host._ssaa_w, host._ssaa_h);
        g_host = &host;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_host = nullptr;
    }
    osbn::SoundManager::shutdown_worker();
    return 0;
}
