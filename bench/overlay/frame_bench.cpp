// CPU cost of a whole frame at 2x supersampling on the real overlay host with the demo dunmarch
// character (body and feet from the demo packs), and of an empty frame (no layers) in the same
// run. Each iteration runs the host's frame (paintGL, with its context current) and waits for the
// GL work (glFinish); Qt's own presentation of the window is left out, as it is the same for
// both and is throttled by the window system. On llvmpipe the GL
// work is CPU work on Mesa's threads: the CPU column is the whole process's CPU time, the counter
// gui_cpu_ms the GUI thread's share.
//
//   xvfb-run -a -s '-screen 0 2560x3000x24 +extension GLX +render -noreset' build/bench-bin/bench_overlay_frame
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

#include "animations/body/breathing_uv.h"
#include "animations/general/gl_util.h"
#include "base/paths.h"
#include "assets/core_path.h"
#include "assets/pak_loader.h"
#include "audio/sound_effects.h"
#include "character/settings_store.h"
#include "overlay/canvas.h"
#include "overlay/overlay_host.h"

using osbn::overlay::OverlayHost;

namespace {

// The frame itself is protected; the bench calls it directly.
struct BenchHost : OverlayHost {
    using OverlayHost::OverlayHost;
    using OverlayHost::paintGL;
};

BenchHost* g_host = nullptr;

void pump_ms(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void paint_one_frame(BenchHost& host) {
    host.makeCurrent();
    host.paintGL();
    osbn::gl::funcs().glFinish();
}

double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double process_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void run_frames(benchmark::State& state) {
    const double gui0 = thread_cpu_ms();
    auto* body = dynamic_cast<osbn::anim::BreathingUVRenderer*>(g_host->layer_renderers.get("breathing"));
    double drawn = 0, last_t = body ? body->_live_t : 0;
    const int phase0 = g_host->_tex_evict_phase;
    for (auto _ : state) {
        paint_one_frame(*g_host);
        if (body && body->_live_t != last_t) ++drawn, last_t = body->_live_t;
    }
    state.counters["body_drawn"] = drawn / double(state.iterations());
    state.counters["phase_moved"] = g_host->_tex_evict_phase != phase0;
    state.counters["gui_cpu_ms"] = benchmark::Counter((thread_cpu_ms() - gui0) / double(state.iterations()));
}

void frame_counters(benchmark::State& state) {
    state.counters["layers"] = double(g_host->layer_renderers.size());
    state.counters["ssaa_w"] = g_host->_ssaa_w;
    state.counters["ssaa_h"] = g_host->_ssaa_h;
}

void BM_FrameDemoCharacter(benchmark::State& state) {
    run_frames(state);
    frame_counters(state);
}
BENCHMARK(BM_FrameDemoCharacter)->Unit(benchmark::kMillisecond)->MinTime(5.0)->MeasureProcessCPUTime()->UseRealTime();

void BM_FrameEmpty(benchmark::State& state) {
    // No layers: clear, queue, blit; everything else of the frame stays.
    osbn::anim::LayerRegistry saved = g_host->layer_renderers;
    g_host->layer_renderers.clear();
    run_frames(state);
    frame_counters(state);
    g_host->layer_renderers = saved;
}
BENCHMARK(BM_FrameEmpty)->Unit(benchmark::kMillisecond)->MinTime(5.0)->MeasureProcessCPUTime()->UseRealTime();

// The two frames alternately, each timed on its own: the ratio holds up on a machine whose load
// drifts while the benchmark runs.
void BM_FramePairAlternating(benchmark::State& state) {
    osbn::anim::LayerRegistry layers = g_host->layer_renderers, none;
    double wall[2] = {0, 0}, cpu[2] = {0, 0};
    QElapsedTimer t;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            g_host->layer_renderers = k == 0 ? layers : none;
            const double c0 = process_cpu_ms();
            t.start();
            paint_one_frame(*g_host);
            wall[k] += t.nsecsElapsed() / 1e6;
            cpu[k] += process_cpu_ms() - c0;
        }
    }
    g_host->layer_renderers = layers;
    const double n = double(state.iterations());
    state.counters["demo_ms"] = wall[0] / n;
    state.counters["empty_ms"] = wall[1] / n;
    state.counters["ratio"] = wall[1] > 0 ? wall[0] / wall[1] : 0.0;
    state.counters["demo_cpu_ms"] = cpu[0] / n;
    state.counters["empty_cpu_ms"] = cpu[1] / n;
    state.counters["cpu_ratio"] = cpu[1] > 0 ? cpu[0] / cpu[1] : 0.0;
}
BENCHMARK(BM_FramePairAlternating)->Unit(benchmark::kMillisecond)->MinTime(10.0)->UseRealTime();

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
        BenchHost host{osbn::overlay::PlayerInit{}};
        host.show();
        for (int i = 0; i < 400 && !host.isValid(); ++i) pump_ms(5);
        host._initial_boot = false;
        host.load_hunter_json();
        host._do_boot_fadein();
        pump_ms(1500);  // boot ramp and first textures
        std::printf("pack mode: %s, canvas %dx%d, layers %zu, supersampled target %dx%d\n",
                    osbn::pak::PAK_MODE() ? "yes" : "no", osbn::overlay::WIN_WIDTH(), osbn::overlay::WIN_HEIGHT(),
                    host.layer_renderers.size(), host._ssaa_w, host._ssaa_h);
        // Each repaint runs the frame through the draw pass: the body draws at the frame's time.
        auto* body = dynamic_cast<osbn::anim::BreathingUVRenderer*>(host.layer_renderers.get("breathing"));
        const double drawn_t = body ? body->_live_t : -1.0;
        pump_ms(20);
        paint_one_frame(host);
        if (!body || body->_live_t == drawn_t) {
            std::fprintf(stderr, "a repaint did not draw the body\n");
            return 1;
        }
        g_host = &host;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_host = nullptr;
    }
    osbn::SoundManager::shutdown_worker();
    return 0;
}
