#include "overlay/painter_spells.h"

#include "base/config_values.h"

#include <QPainter>

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace osbn {

double wall_seconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

namespace {

double number(const json& v, const char* what) {
    if (const auto d = cfg::number(v)) return *d;
    throw std::invalid_argument(std::string("visuals: '") + what + "' is not a number: " + v.dump());
}

// A record value as a number; a value present but unreadable (null included) is a data error.
double record_number(const json& rec, const char* key, double def) {
    if (!rec.is_object() || !rec.contains(key)) return def;
    return number(rec[key], key);
}

double required(const json& rec, const char* key) {
    if (!rec.is_object() || !rec.contains(key))
        throw std::invalid_argument(std::string("visuals: spell instance without '") + key + "'");
    return number(rec[key], key);
}

bool is_true(const json& rec, const char* key) {
    if (!rec.is_object() || !rec.contains(key)) return false;
    const json& v = rec[key];
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    return false;
}

std::string text_of(const json& rec, const char* key) {
    if (!rec.is_object() || !rec.contains(key) || !rec[key].is_string()) return {};
    return rec[key].get<std::string>();
}

}  // namespace

bool draw_spell_instance(QPainter& painter, const SpellRefs& spells, const std::string& name, const json& cfg,
                         double now, double start_time, double off_x, double off_y, double scale) {
    const auto it = spells.images.find(name);
    if (it == spells.images.end() || it->second.isNull()) return true;
    const QPixmap& pix = it->second;
    const double duration = record_number(cfg, "duration", 0.6);
    if (duration > 0.0 && now - start_time > duration) return true;
    const double w = record_number(cfg, "width", pix.width()) * scale;
    const double h = record_number(cfg, "height", pix.height()) * scale;
    const double x = record_number(cfg, "x", (spells.win_w - w) / 2.0) + off_x;
    const double y = record_number(cfg, "y", (spells.win_h - h) / 2.0) + off_y;
    painter.drawPixmap(QRect(int(std::trunc(x)), int(std::trunc(y)), int(std::trunc(w)), int(std::trunc(h))), pix);
    return false;
}

void draw_spells_qp(QPainter& painter, const SpellRefs& spells, double now) {
    if (!spells.sorted_layers.is_array()) return;
    for (const json& layer_id : spells.sorted_layers) {
        if (!layer_id.is_string()) continue;
        const std::string layer = layer_id.get<std::string>();
        if (!spells.assets.is_object()) continue;
        for (const auto& [name, rec] : spells.assets.items()) {
            if (!is_true(rec, "is_persistent") || text_of(rec, "layer_id") != layer) continue;
            if (layer == "char_layer") continue;
            draw_spell_instance(painter, spells, name, rec, now, now, 0.0, 0.0, record_number(rec, "scale", 1.0));
        }
        if (!spells.active_spells.is_object()) continue;
        const json snapshot = spells.active_spells;
        for (const auto& [name, instances] : snapshot.items()) {
            if (!spells.assets.contains(name)) continue;
            const json& rec = spells.assets[name];
            if (!rec.is_object() || rec.empty() || text_of(rec, "layer_id") != layer) continue;
            const auto img = spells.images.find(name);
            if (img == spells.images.end() || img->second.isNull()) continue;
            json kept = json::array();
            if (instances.is_array()) {
                for (const json& inst : instances) {
                    const double start = required(inst, "start_time");
                    if (now < start) {
                        kept.push_back(inst);
                        continue;
                    }
                    const bool done = draw_spell_instance(painter, spells, name, rec, now, start, required(inst, "offset_x"),
                                                          required(inst, "offset_y"), required(inst, "scale"));
                    if (!done) kept.push_back(inst);
                }
            }
            spells.active_spells[name] = std::move(kept);
        }
    }
}

}  // namespace osbn
