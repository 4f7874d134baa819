#include <QDir>
#include <QGuiApplication>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tools/demo_assets/art_util.h"
#include "tools/demo_assets/families.h"

namespace osbn::demo {

osbn::json param(const std::string& ui_key, const std::string& ui_name, double def, double lo, double hi) {
    osbn::json j;
    j["ui_key"] = ui_key;
    j["ui_name"] = ui_name;
    j["default"] = def;
    j["min"] = lo;
    j["max"] = hi;
    return j;
}

osbn::json param_gated(const std::string& ui_key, const std::string& ui_name, double def, double lo, double hi, int level,
                       const std::vector<std::pair<int, double>>& level_max) {
    osbn::json j = param(ui_key, ui_name, def, lo, hi);
    j["level"] = level;
    if (!level_max.empty()) {
        osbn::json steps = osbn::json::array();
        for (const auto& [lvl, mx] : level_max) steps.push_back({{"level", lvl}, {"max", mx}});
        j["level_max"] = steps;
    }
    return j;
}

QRect put_layer(AssetWriter& w, const std::string& dir, const std::string& rel, const QImage& canvas_picture, QRect rect) {
    if (rect.isNull()) rect = opaque_bounds(canvas_picture, 6);
    w.png(dir + rel, crop(canvas_picture, rect));
    return rect;
}

osbn::json layer_effect(const std::string& layer, double z, const std::string& texture, const QRect& crop, bool enabled) {
    osbn::json e;
    e["enabled"] = enabled;
    e["layer"] = layer;
    e["z"] = z;
    e["texture"] = texture;
    e["crop"] = crop_json(crop);
    return e;
}

void common_top(osbn::json& def, const CharacterSpec& c, double master_default) {
    def["name"] = c.title;
    def["canvas"] = {{"win_width", 1200}, {"win_height", 2600}, {"win_width_max", 1200}, {"win_height_max", 2600},
                     {"body_default_width", 1000}};
    // The whole character canvas (CANVAS_W x CANVAS_H) is drawn into this box.
    def["display"] = {{"width", 1000}, {"height", 2200}, {"offset_x", 0}, {"offset_y", 0}, {"anchor_center", false},
                      {"anchor_nudge_y", 0}};
    def["master_scale"] = param("master_scale", "Character Size", master_default, 0.15, 1.0);
    def["background_colors"] = background_colors(c);
    def["disable_effects"] = osbn::json::array();
    def["layers"] = {{"body", {{"file", "textures/body.png"}}}};
    def["textures"] = osbn::json::object();
    osbn::json sounds = osbn::json::object();
    for (const auto& [name, file] : gear_sound_library()) sounds[name] = file;
    def["sounds"] = sounds;
}

osbn::json background_colors(const CharacterSpec& c) {
    osbn::json list = osbn::json::array();
    for (const auto& bg : c.backgrounds) list.push_back({{"name", bg.name}, {"rgb", {bg.rgb[0], bg.rgb[1], bg.rgb[2]}}});
    return list;
}

osbn::json breathing_params(const CharacterSpec& c, const QRect& body, QPointF sl, QPointF sr) {
    auto u = [&](double x) { return std::round((x - body.left()) / body.width() * 1000.0) / 1000.0; };
    auto v = [&](double y) { return std::round((y - body.top()) / body.height() * 1000.0) / 1000.0; };
    osbn::json p;
    p["period_s"] = param("breath_period", "Breath Period", 4.2, 2.0, 8.0);
    p["amplitude"] = param("breath_depth", "Breath Depth", 1.0, 0.0, 3.0);
    p["upper_weight"] = 0.75;
    p["left_right_bias"] = 0.03;
    p["inhale_ratio"] = 0.35;
    p["organic_amp"] = 0.06;
    p["organic_smooth"] = 0.009;
    p["period_var"] = param_gated("breath_variation", "Breath Variation", 0.0, 0.0, 0.3, 3);
    p["idle_rot_deg"] = param_gated("idle_rock", "Idle Rock", 0.3, 0.0, 2.0, 1, {{5, 1.0}, {10, 2.0}});
    p["idle_rot_period_s"] = 14.0;
    p["idle_rot_strength"] = 1.0;
    p["rot_pivot_offset_y"] = 0.0;
    p["rot_pivot_debug"] = 0.0;
    p["walk_body_lag_s"] = 0.08;
    p["walk_body_yaw_lag_s"] = 0.2;
    p["walk_body_shift_px"] = c.beast ? 6.0 : 0.0;
    p["walk_drift_radius_px"] = 0.0;
    p["uv_padding"] = 0.0;
    p["peek_period_s"] = 5.0;
    p["peek_amplitude"] = 1.0;
    p["rim_light"] = 0.0;
    p["shoulder_l_x"] = u(sl.x());
    p["shoulder_r_x"] = u(sr.x());
    p["shoulder_y"] = v((sl.y() + sr.y()) / 2);
    p["shoulder_radius"] = 0.18;
    p["shoulder_expand"] = param_gated("shoulder_swell", "Shoulder Swell", 0.04, 0.0, 0.15, 4);
    p["shoulder_amp"] = 1.0;
    p["shoulder_debug"] = 0.0;
    p["shoulder_origin_out"] = 0.6;
    return p;
}

osbn::json feet_params() { return {{"pad_top_px", 0.0}}; }

osbn::json shadow_params(double ox, double oy, double strength, double softness, const std::string& strength_key) {
    osbn::json p;
    p["shadow_offset_x"] = ox;
    p["shadow_offset_y"] = oy;
    p["shadow_strength"] = param(strength_key, "Shadow Strength", strength, 0.0, 1.0);
    p["shadow_softness"] = softness;
    p["shadow_extend"] = 0.0;
    return p;
}

osbn::json ambience_effect(const CharacterSpec& c, bool bee) {
    osbn::json e;
    e["enabled"] = true;
    osbn::json p;
    p["master_volume"] = param("master_volume", "Master Volume", 1.0, 0.0, 1.0);
    p["background_volume"] = param("background_volume", "Ambience Volume", 0.5, 0.0, 1.0);
    p["background_file"] = "background_sound.wav";
    p["equip_volume"] = param("equip_volume", "Equip Volume", 0.6, 0.0, 1.0);
    if (bee) {
        p["walk_volume"] = param("walk_volume", "Walking Volume", 0.8, 0.0, 1.0);
        p["wing_rub_volume"] = param("wing_rub_volume", "Wing Rub Volume", 0.7, 0.0, 1.0);
        p["hover_volume"] = param("hover_volume", "Hover Volume", 0.8, 0.0, 1.0);
        p["bloom_volume"] = param("bloom_volume", "Bloom Volume", 0.9, 0.0, 1.0);
    }
    if (!c.gaze_files.empty()) p["gaze_volume"] = param("gaze_volume", "Voice Volume", 0.8, 0.0, 1.0);
    e["params"] = p;
    if (!c.gaze_files.empty()) {
        osbn::json files = osbn::json::array();
        for (const auto& f : c.gaze_files) files.push_back(f);
        e["gaze_files"] = files;
    }
    return e;
}

osbn::json mask_entry(const std::vector<std::vector<QPointF>>& polygons) {
    osbn::json polys = osbn::json::array();
    for (const auto& poly : polygons) {
        osbn::json pts = osbn::json::array();
        for (const auto& q : poly) pts.push_back({std::round(q.x()), std::round(q.y())});
        polys.push_back(pts);
    }
    return {{"canvas_w", CANVAS_W}, {"canvas_h", CANVAS_H}, {"polygons", polys}};
}

std::vector<QPointF> rect_polygon(const QRectF& r) { return {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}; }

Report generate(const std::string& out_dir, bool prune) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw std::logic_error("the demo asset generator needs a QGuiApplication (fonts)");
    AssetWriter w(QDir::cleanPath(QString::fromStdString(out_dir)).toStdString());
    // Independent pieces of the tree, painted in parallel; each file's bytes depend on nothing
    // but its own piece, so the order of completion does not matter.
    std::vector<std::function<void()>> tasks = {[&] { write_interface(w); }, [&] { write_gear_sounds(w); }};
    for (const CharacterSpec& c : characters()) {
        tasks.push_back([&] { write_character_sounds(w, c); });
        if (!c.beast) {
            tasks.push_back([&] { write_hero(w, c); });
            continue;
        }
        for (const std::string& form : c.forms) tasks.push_back([&] { write_bee_form(w, c, form); });
        tasks.push_back([&] { write_bee_shared(w, c); });
    }
    std::atomic<size_t> next{0};
    std::mutex failure_lock;
    std::exception_ptr failure;
    const auto worker = [&] {
        for (size_t i; (i = next++) < tasks.size();) {
            try {
                tasks[i]();
            } catch (...) {
                std::lock_guard<std::mutex> g(failure_lock);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    // A few threads are enough: the build runs beside compilers and tests.
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < n; ++i) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
    if (prune) w.prune();
    return w.finish();
}

}  // namespace osbn::demo
