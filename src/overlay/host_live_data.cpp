// Files that change under the running overlay (the brain-state file, the visuals file, the
// character's settings file) and the spells they start.
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cstring>

#include "base/debounced_writer.h"
#include "base/config_values.h"
#include "base/log.h"
#include "base/paths.h"
#include "assets/pak_loader.h"
#include "overlay/canvas.h"
#include "overlay/layer_table.h"
#include "overlay/overlay_host.h"
#include "base/log_once.h"

namespace osbn::overlay {

namespace {

std::string str_or_empty(const json* v) { return v && v->is_string() ? v->get<std::string>() : std::string(); }

}  // namespace

void OverlayHost::on_data_received(const json& payload_in) {
    json payload = payload_in;
    if (const json* v = cfg::get(payload, "visuals"); v && v->is_string()) {
        const std::string text = v->get<std::string>();
        if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
            try {
                visuals = parse_json(text);
                apply_visuals(visuals);
            } catch (const std::exception& e) {
                osbn::log("[Engine] Visuals update skipped during swap: " + std::string(e.what()));
            }
        }
    }
    for (const char* key : {"state", "hunter"}) {
        if (const json* v = cfg::get(payload, key); v && v->is_string()) {
            try {
                payload[key] = parse_json(v->get<std::string>());
            } catch (...) {
                osbn::log_caught_once("[Engine] ", std::string("parsing live data ") + key);
                payload.erase(key);
            }
        }
    }
    if (payload.contains("hunter")) {
        const bool own_write = settings_writer && settings_writer->is_own_recent_write(2.0);
        if (!own_write) {
            if ((left_button_held && left_button_held()) || live_state.preview_user_settings) {
                // Reload once the button is released or the preview ends, not never.
                _hunter_reload_pending = true;
                auto* t = findChild<QTimer*>("hunter_reload_retry");
                if (!t) {
                    t = new QTimer(this);
                    t->setObjectName("hunter_reload_retry");
                    t->setInterval(100);
                    connect(t, &QTimer::timeout, this, [this, t] {
                        if (!_hunter_reload_pending) {
                            t->stop();
                            return;
                        }
                        if ((left_button_held && left_button_held()) || live_state.preview_user_settings) return;
                        t->stop();
                        _hunter_reload_pending = false;
                        load_hunter_json();
                    });
                }
                if (!t->isActive()) t->start();
            } else {
                _hunter_reload_pending = false;
                load_hunter_json();
            }
        }
    }
    if (payload.contains("state")) handle_brain_state(payload["state"]);
}

void OverlayHost::load_visuals() {
    try {
        const QByteArray text = pak::open(paths::visuals_path(), "r");
        visuals = parse_json(std::string_view(text.constData(), static_cast<size_t>(text.size())));
        apply_visuals(visuals);
    } catch (...) {
        osbn::log_caught_once("[Overlay] ", "load_visuals");
    }
}

void OverlayHost::apply_visuals(const json& v) {
    const json* l = cfg::get(v, "layers");
    const json* a = cfg::get(v, "assets");
    json new_layers = l && l->is_array() ? *l : json::array();
    json new_assets = a && a->is_object() ? *a : json::object();
    if ((l && !l->is_array() && !l->is_null()) || (a && !a->is_object() && !a->is_null()))
        throw std::runtime_error("visuals 'layers' must be a list and 'assets' an object");
    json ids = json::array();
    for (const auto& layer : new_layers) {
        const json* id = layer.is_object() ? cfg::get(layer, "id") : nullptr;
        ids.push_back(id ? *id : json());
    }
    std::map<std::string, QPixmap> new_images;
    const std::string anims = paths::exe_dir() + "/animations";
    for (const auto& [name, asset] : new_assets.items()) {
        if (!asset.is_object()) continue;
        const bool persistent = asset.value("is_persistent", json(false)) == true;
        if (persistent && str_or_empty(cfg::get(asset, "layer_id")) == "char_layer") continue;
        const std::string image = str_or_empty(cfg::get(asset, "image"));
        if (image.empty()) continue;
        const std::string path = anims + "/" + image;
        if (pak::exists(path)) new_images[name] = pak::load_pixmap(path);
    }
    layers = std::move(new_layers);
    assets = std::move(new_assets);
    sorted_layers = std::move(ids);
    images = std::move(new_images);
}

void OverlayHost::handle_brain_state(const json& state) {
    // The file is written by other programs: anything but {"mode": "<text>"} is ignored.
    if (!state.is_object()) {
        static bool logged = false;
        if (!logged) osbn::log("[Overlay] Brain state ignored: not a JSON object");
        logged = true;
        return;
    }
    const json* m = cfg::get(state, "mode");
    if (!m || m->is_null()) return;
    if (!m->is_string()) {
        static bool logged = false;
        if (!logged) osbn::log("[Overlay] Brain state ignored: 'mode' is not text");
        logged = true;
        return;
    }
    const std::string mode = m->get<std::string>();
    if (mode.empty()) return;

    const json* va = cfg::get(visuals, "assets");
    const json* raw_p = va && va->is_object() ? cfg::get(*va, mode) : nullptr;
    const json raw = raw_p && raw_p->is_object() ? *raw_p : json::object();
    const json* tp = cfg::get(visuals, "templates");
    const json templates = tp && tp->is_object() ? *tp : json::object();

    json cfg = raw;
    const std::string tname = str_or_empty(cfg::get(raw, "template"));
    if (!tname.empty() && templates.contains(tname) && templates[tname].is_object()) {
        const json& tmpl = templates[tname];
        cfg = tmpl;
        for (const auto& [k, v] : raw.items()) cfg[k] = v;
        for (const char* block : {"shader", "transform", "display", "params"}) {
            const json* tb = cfg::get(tmpl, block);
            const json* rb = cfg::get(raw, block);
            if (cfg::truthy(tb) || cfg::truthy(rb)) {
                json merged = tb && tb->is_object() ? *tb : json::object();
                if (rb && rb->is_object())
                    for (const auto& [k, v] : rb->items()) merged[k] = v;
                cfg[block] = std::move(merged);
            }
        }
    }
    if (cfg.empty()) return;
    // Unscaled, merged form: a scale change rebuilds the scaled form from it.
    json unscaled = cfg;
    unscaled["name"] = mode;

    const double scale = get_master_scale();
    const double correction = WIN_HEIGHT() / 2.0 * (1.0 - scale);
    cfg = apply_master_scale(cfg, true, correction);
    const double lockout = cfg::number_at(cfg, "lockout", 0.0);
    const double duration = cfg::number_at(cfg, "duration", 2.0);

    const double now = wall_now();
    const double last = mode_cooldowns.count(mode) ? mode_cooldowns[mode] : 0.0;
    if (lockout > 0 && now - last < lockout) return;
    mode_cooldowns[mode] = now;
    last_mode = mode;
    if (str_or_empty(cfg::get(cfg, "module")).empty()) return;

    if (RendererPtr existing = renderers.shared(mode)) {
        cfg["name"] = mode;
        existing->update_state(cfg);
        existing->start(duration);
        osbn::log("Triggered Existing Instance of: " + mode);
        // A spell that finished left the running list; it runs again from the start.
        if (!layer_renderers.has(mode)) {
            const bool running = std::any_of(active_fancy_spells.begin(), active_fancy_spells.end(),
                                             [&](const SpellInstance& s) { return s.name == mode; });
            if (!running) active_fancy_spells.push_back({mode, existing, now, cfg, unscaled});
        }
        return;
    }
    RendererPtr r = _load_dynamic_spell(mode, cfg);
    if (!r) return;
    cfg["name"] = mode;
    r->update_state(cfg);
    r->start(duration);
    renderers.add(mode, r);
    if (std::find(loaded_keys.begin(), loaded_keys.end(), mode) == loaded_keys.end()) loaded_keys.push_back(mode);
    active_fancy_spells.push_back({mode, r, now, cfg, unscaled});
    osbn::log("Triggered Fresh Instance of: " + mode);
}

RendererPtr OverlayHost::_load_dynamic_spell(const std::string& mode, const json& cfg) {
    const std::string module = str_or_empty(cfg::get(cfg, "module"));
    if (module.empty()) return nullptr;
    const std::string class_name = str_or_empty(cfg::get(cfg, "class_name"));
    std::string clean = module;
    std::replace(clean.begin(), clean.end(), '/', '.');
    std::replace(clean.begin(), clean.end(), '\\', '.');
    for (const char* ext : {".py", ".cpp"})
        if (clean.size() > std::strlen(ext) && clean.compare(clean.size() - std::strlen(ext), std::strlen(ext), ext) == 0)
            clean.resize(clean.size() - std::strlen(ext));
    try {
        const std::vector<const RendererKind*> classes = module_classes(clean);
        if (classes.empty()) throw std::runtime_error("no renderer module named '" + clean + "' is built into this program");
        const RendererKind* chosen = nullptr;
        for (const RendererKind* k : classes)
            if (!class_name.empty() && k->cls == class_name) chosen = k;
        if (!chosen) {
            std::vector<const RendererKind*> rs;
            for (const RendererKind* k : classes)
                if (k->cls.size() >= 8 && k->cls.compare(k->cls.size() - 8, 8, "Renderer") == 0) rs.push_back(k);
            if (rs.empty()) {
                osbn::log("[Overlay] No Renderer class found in " + clean);
                return nullptr;
            }
            if (rs.size() > 1)
                osbn::log("[Overlay] Warning: Multiple Renderers in " + clean + ". Using " + rs.front()->cls);
            chosen = rs.front();
        }
        anim::RendererArgs args;
        args.hunter_dir = paths::ext_char_dir();
        args.viewport_w = WIN_WIDTH();
        args.viewport_h = WIN_HEIGHT();
        RendererPtr r = chosen->factory(args);
        if (!r) throw std::runtime_error("construction of " + chosen->cls + " failed");
        return r;
    } catch (const std::exception& e) {
        osbn::log("[Overlay] Failed to load dynamic spell " + mode + ": " + e.what());
        return nullptr;
    }
}

void OverlayHost::save_visuals_json() {
    try {
        QString text = QString::fromStdString(dump_json(visuals, 2));
        static const QRegularExpression re(
            R"(\{\s*"offset_x"\s*:\s*([-0-9.]+)\s*,\s*"offset_y"\s*:\s*([-0-9.]+)\s*,\s*"scale"\s*:\s*([-0-9.]+)\s*\})");
        text.replace(re, R"({"offset_x": \1, "offset_y": \2, "scale": \3})");
        std::string err;
        const QByteArray bytes = text.toUtf8();
        if (!write_file_atomic(paths::visuals_path(), std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &err))
            throw std::runtime_error(err);
        osbn::log("[Overlay] Saved changes to visuals.json");
    } catch (const std::exception& e) {
        osbn::log_err("[Overlay] Could not save visuals.json: " + std::string(e.what()));
    }
}

}  // namespace osbn::overlay
