// CPU cost of the body layers' per-frame update path (no GL): the body's pre_draw and
// publish_body_geom and the feet's pre_draw on a configuration shaped like the demo heroes'.
//
//   build/bench-bin/bench_body_update
//   valgrind --tool=callgrind build/bench-bin/bench_body_update --benchmark_filter=OneFrame --benchmark_min_time=0.001
#include <benchmark/benchmark.h>

#include <memory>

#include "animations/body/breathing_uv.h"
#include "animations/body/feet_uv.h"

using namespace osbn;
using namespace osbn::anim;

namespace {

json demo_cfg() {
    json crop_body = {{"canvas_w", 2730}, {"canvas_h", 4096}, {"x", 1365}, {"y", 1800}, {"w", 1600}, {"h", 3000}};
    json crop_feet = {{"canvas_w", 2730}, {"canvas_h", 4096}, {"x", 1365}, {"y", 3700}, {"w", 1200}, {"h", 700}};
    return json{{"master_scale", {{"ui_key", "master_scale"}, {"default", 1.0}, {"min", 0.5}, {"max", 2.0}}},
                {"display", {{"width", 500}, {"height", 1400}, {"offset_x", 0}, {"offset_y", 0}}},
                {"layers", {{"body", {{"file", "textures/body.png"}}}}},
                {"effects",
                 {{"head", {{"enabled", true}, {"params", {{"pitch_amount", 0.0}}}}},
                  {"breathing",
                   {{"enabled", true},
                    {"crop", crop_body},
                    {"params",
                     {{"period_s", 4.2}, {"amplitude", 1.0}, {"upper_weight", 0.75}, {"left_right_bias", 0.03},
                      {"inhale_ratio", 0.35}, {"organic_amp", 0.06}, {"idle_rot_deg", 0.3}, {"walk_body_shift_px", 4.0},
                      {"walk_drift_radius_px", 3.0}, {"rot_pivot_offset_y", 12.0}}}}},
                  {"feet", {{"enabled", true}, {"crop", crop_feet}, {"params", {{"pad_top_px", 6.0}}}}}}}};
}

struct Rig {
    std::shared_ptr<BreathingUVRenderer> body;
    std::shared_ptr<FeetUVRenderer> feet;
    Rig() {
        RendererArgs a;
        a.hunter_dir = "/nonexistent";
        body = std::make_shared<BreathingUVRenderer>(a);
        feet = std::make_shared<FeetUVRenderer>(a);
        auto cfg = std::make_shared<json>(demo_cfg());
        body->set_hunter_cfg(cfg);
        feet->set_hunter_cfg(cfg);
        feet->anim_state = body->anim_state;
        body->anim_state->set("walk_active", 1.0);
        body->anim_state->set("walk_step_signal", 0.5);
    }
    void frame(double t) {
        body->pre_draw(t);
        body->publish_body_geom(t);
        feet->pre_draw(t);
    }
};

void BM_BodyUpdatePath(benchmark::State& state) {
    Rig r;
    double t = 0.0;
    for (auto _ : state) {
        t += 1.0 / 90.0;
        r.frame(t);
        benchmark::DoNotOptimize(r.body->anim_state->number("breath_signed"));
    }
}
BENCHMARK(BM_BodyUpdatePath);

// A fixed count of frames, for instruction counts under callgrind.
void BM_OneFrame(benchmark::State& state) {
    Rig r;
    for (int i = 0; i < 200; ++i) r.frame(i / 90.0);  // fill the walk history
    double t = 200 / 90.0;
    for (auto _ : state) {
        t += 1.0 / 90.0;
        r.frame(t);
    }
}
BENCHMARK(BM_OneFrame)->Iterations(1000);

}  // namespace

BENCHMARK_MAIN();
