#include "overlay/overlay_host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSurfaceFormat>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/config_values.h"
#include "base/data_reader.h"
#include "base/debounced_writer.h"
#include "base/form_cache.h"
#include "base/log.h"
#include "base/paths.h"
#include "assets/core_path.h"
#include "assets/pak_loader.h"
#include "audio/overlay_sound.h"
#include "audio/sound_effects.h"
#include "overlay/canvas.h"
#include "overlay/layer_table.h"
#include "overlay/overlay_desk.h"
#include "overlay/overlay_ui.h"
#include "base/log_once.h"

static void osbn_init_overlay_resources() { Q_INIT_RESOURCE(overlay); }

namespace osbn::overlay {

HostParts& host_parts() {
    static HostParts parts;
    return parts;
}

namespace {

// Player level: null or 0 counts as 1; fractions truncate; at least 1. Text holding a number is
// accepted; anything else counts as 1.
int level_from(const json& v) {
    const double d = cfg::number(v).value_or(1);
    long long n = std::isfinite(d) ? static_cast<long long>(d) : 1;
    if (n == 0) n = 1;
    return static_cast<int>(std::max<long long>(1, std::min<long long>(n, 1000000)));
}

std::string quoted_list(const std::vector<std::string>& names, char open, char close) {
    std::string s(1, open);
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) s += ", ";
        s += "'" + names[i] + "'";
    }
    s += close;
    return s;
}

}  // namespace

OverlayHost::OverlayHost(const PlayerInit& init, QWidget* parent) : QOpenGLWidget(parent) {
    osbn_init_overlay_resources();
    hunter_cfg = std::make_shared<json>(json::object());
    desk = new OverlayDesk(this);
    left_button_held = [] { return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0; };

    // Size: the canvas plus the strip above it.
    resize(WIN_WIDTH(), WIN_HEIGHT() + WINDOW_EXTRA_H);

    // Player state.
    player_level = level_from(init.level);
    player_bond = init.bond;
    player_form = init.form;
    player_temperature = init.temperature;
    player_heating = init.heating;
    live_state.player_level = player_level;
    live_state.player_temperature = player_temperature;
    player_resource = init.resource;
    player_purchases = init.purchases.is_array() ? init.purchases : json::array();
    player_egg_phase = nullptr;

    // Form cache: the saved map, then this start's form for the active character.
    const std::string active = paths::active_char();
    _load_form_cache();
    if (!active.empty()) {
        player_form_by_char[active] = player_form;
        _save_form_cache();
    }

    _initial_boot = true;
    _boot_fadein_done = false;
    char_id = active;

    connect(this, &OverlayHost::request_toggle, this, &OverlayHost::toggle_mode);
    connect(this, &OverlayHost::request_close, this, &OverlayHost::force_close);

    QSurfaceFormat fmt;
    fmt.setAlphaBufferSize(8);
    fmt.setDepthBufferSize(0);
    fmt.setStencilBufferSize(8);
    setFormat(fmt);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_NoSystemBackground, true);

    _t0 = mono_now();
    render_quality_factor = SSAA_FACTOR;
    active_char_id = active;
    _window_host = _make_window_host(*this);
    _install_desk_hooks();

    _select_startup_layers();
    _build_renderer_set();
    setMouseTracking(true);
    _build_chrome();
    _finish_construction();
}

OverlayHost::~OverlayHost() {
    if (reader) {
        reader->stop();
        reader->wait();
        delete reader;
        reader = nullptr;
    }
    delete timer;
    timer = nullptr;
    pacer.reset();
    // GL objects of renderers and the framebuffer go with the context; release what we can.
    if (context() && isValid()) {
        makeCurrent();
        for (auto& s : active_fancy_spells)
            if (s.renderer && !s.renderer->release_gl()) s.renderer->cleanup();
        for (const auto& [name, r] : layer_renderers.entries()) {
            r->release_gl();
            r->cleanup();
        }
        _destroy_ssaa_fbo();
        doneCurrent();
    }
}

// ---- form cache ----

void OverlayHost::_load_form_cache() {
    try {
        const std::string path = paths::form_cache_path();
        if (!QFileInfo::exists(QString::fromStdString(path))) return;
        json saved;
        try {
            saved = read_json_file(path);
            if (!saved.is_object()) throw std::runtime_error("form cache is not an object");
        } catch (const std::exception&) {
            // The save that follows at once would replace the other characters' forms.
            _form_cache_unsafe = QFileInfo(QString::fromStdString(path)).isFile() && !keep_unreadable_form_cache(path);
            throw;
        }
        for (const auto& [k, v] : saved.items()) {
            if (v.is_null()) continue;
            player_form_by_char[k] = v.is_string() ? v.get<std::string>() : v.dump();
        }
    } catch (const std::exception& e) {
        osbn::log("[FormCache] Load failed (non-fatal): " + std::string(e.what()));
    }
}

void OverlayHost::_save_form_cache() {
    if (_form_cache_unsafe) {
        osbn::log("[FormCache] Save failed (non-fatal): the unreadable file could not be kept aside");
        return;
    }
    std::string err;
    if (!write_json_atomic(paths::form_cache_path(), player_form_by_char, 2, false, &err))
        osbn::log("[FormCache] Save failed (non-fatal): " + err);
}

// ---- layer selection at start ----

void OverlayHost::_select_startup_layers() {
    json copy = json::object();
    try {
        const QByteArray text = pak::open(osbn::core_json_path(), "r");
        copy = parse_json(std::string_view(text.constData(), static_cast<size_t>(text.size())));
    } catch (...) {
        osbn::log_caught_once("[Overlay] ", "reading core settings for startup layers");
        copy = json::object();
    }
    _init_enabled = {"shadows", "backhair"};
    const json* effects = cfg::get(copy, "effects");
    if (!effects) return;
    if (!effects->is_object()) {
        // An unusable definition: the overlay still starts, with the always-present layers.
        osbn::log(std::string("[Overlay] Core definition unusable: 'effects' is ") + effects->type_name() +
                  ", not an object");
        return;
    }
    std::set<std::string> disabled;
    if (const json* d = cfg::get(copy, "disable_effects"); d && d->is_array())
        for (const auto& n : *d)
            if (n.is_string()) disabled.insert(n.get<std::string>());
    for (const auto& [name, block] : effects->items()) {
        if (!block.is_object() || disabled.count(name)) continue;
        const json* slot = cfg::get(block, "ui_slot");
        const bool qualifies = cfg::truthy(cfg::get(block, "enabled")) || cfg::truthy(slot);
        if (!qualifies) continue;
        _init_enabled.insert(name);
        const json* layer = cfg::get(block, "layer");
        if (layer && layer->is_string()) _init_enabled.insert(layer->get<std::string>());
        if (name == "hair" || name == "cape2" || name == "back_hair") {
            auto show = [](const json* v) {
                if (!v) return std::string("?");
                return v->is_string() ? v->get<std::string>() : v->dump();
            };
            osbn::log("[Debug2] " + name + " enabled=True, layer=" + show(layer) + ", ui_slot=" + show(slot));
        }
    }
}

// ---- renderer set ----

void OverlayHost::_build_renderer_set() {
    const std::string form = player_form.is_string() ? player_form.get<std::string>() : std::string();
    anim::RendererArgs args;
    args.hunter_dir = paths::form_asset_dir(paths::int_char_dir(), form);
    args.viewport_w = WIN_WIDTH();
    args.viewport_h = WIN_HEIGHT();
    for (const LayerRow& row : LAYER_MODULES()) {
        if (!_init_enabled.count(row.layer)) continue;
        try {
            anim::RendererArgs a = args;
            if (std::string(row.layer) == "breathing") a.hunter_json_path = osbn::core_json_path();
            RendererPtr r = build_layer(row, a);
            r->set_layer_name(row.layer);
            layer_renderers.add(row.layer, r);
            renderers.add(row.layer, r);
            osbn::log(std::string("[Overlay] Loaded Layer: ") + row.layer);
        } catch (const std::exception& e) {
            osbn::log(std::string("[Overlay] Failed to load layer ") + row.layer + ": " + e.what());
        }
    }
    osbn::log("[Overlay] _init_enabled=" +
              quoted_list(std::vector<std::string>(_init_enabled.begin(), _init_enabled.end()), '{', '}'));
    osbn::log("[Overlay] layer_renderers after init: " + quoted_list(layer_renderers.names(), '[', ']'));

    for (const auto& [name, r] : layer_renderers.entries()) {
        r->anim_state = anim_state;
        osbn::log(std::string("[Overlay] anim_state wired: ") + r->class_name());
    }
    _wire_renderer_dependencies();
    load_visuals();
    load_hunter_json();

    // Persistent spells are shown from the start.
    if (const json* a = cfg::get(visuals, "assets"); a && a->is_object()) {
        const json assets_copy = *a;
        for (const auto& [mode, asset] : assets_copy.items())
            if (asset.is_object() && cfg::get(asset, "is_persistent") && asset["is_persistent"] == true)
                handle_brain_state(json{{"mode", mode}});
    }

    settings_writer = new DebouncedSettingsWriter(this);
    // The reader polls the brain-state file, this character's visuals and its settings file, in
    // that order, and hands every batch of changes to the GUI thread.
    reader = new DataReaderThread(paths::overlay_state_path(), paths::visuals_path(), paths::user_json_path());
    connect(reader, &DataReaderThread::data_received, this, [this](const QVariantMap& payload) {
        json p = json::object();
        for (auto it = payload.begin(); it != payload.end(); ++it)
            p[it.key().toStdString()] = it.value().toString().toStdString();
        try {
            on_data_received(p);
        } catch (const std::exception& e) {
            osbn::log_err("[Overlay] Live data handling failed: " + std::string(e.what()));
        }
    }, Qt::QueuedConnection);
    reader->start();
}

// ---- end of construction ----

void OverlayHost::_finish_construction() {
    pacer = std::make_unique<FramePacer>(_pacer_hooks());
    timer = new QTimer();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &OverlayHost::_frame_tick);
    desk->hooks.frame_timer = timer;
    pacer->reset_deadline();
    timer->start(0);

    desk->_config_detached = desk->_drawer_detached = desk->_config_active = desk->_drawer_active = false;
    desk->_auto_moving_config = desk->_auto_moving_drawer = false;

    desk->_init_complete = false;
    update_window_flags();
    desk->load_window_position();
    desk->_init_complete = true;
}

void OverlayHost::_install_desk_hooks() {
    // The chrome's behaviour and the overlay's sounds; the host's own hooks below take precedence.
    ui = std::make_unique<OverlayUI>(*desk);
    ui->player_state = [this] { return _stats_player_state(); };
    ui->hunter_cfg = [this]() -> const json& {
        static const json empty = json::object();
        return hunter_cfg ? *hunter_cfg : empty;
    };
    ui->force_close = [this] { force_close(); };
    ui->update_canvas_size = [this] { _update_canvas_size(); };
    ui->update_border_frame = [this] { _update_border_frame(); };
    _sound_host = _make_sound_host(*this);
    sound = std::make_unique<osbn::OverlaySound>(*_sound_host);

    DeskHooks& k = desk->hooks;
    k.stop_all_audio = [] { osbn::SoundManager::stop_all_audio(); };
    k.reload_worker = [](const std::string& reason) { osbn::SoundManager::reload_worker(reason); };
    k.toggle_mode = [this] { toggle_mode(); };
    k.switch_tab = [this](const QString& name) { switch_tab(name.toStdString()); };
    k.force_close = [this] { force_close(); };
    k.make_config_window = [this]() -> ConfigWindowPart* {
        return host_parts().make_config_window ? host_parts().make_config_window(window_host()) : nullptr;
    };
    k.make_drawer = [this]() -> DrawerPart* {
        return host_parts().make_drawer ? host_parts().make_drawer(window_host()) : nullptr;
    };
    k.perf_clock = [] { return mono_now(); };
    k.set_frame_clock = [this](double t) {
        if (pacer) {
            pacer->reset_deadline();
            pacer->reset_last_frame_time();
        }
        (void)t;
    };
    k.set_next_frame_time = [this](double) {
        if (pacer) pacer->reset_deadline();
    };
    k.make_current = [this] { makeCurrent(); };
    k.visible_box = [this] { return _visible_box(); };
}

// ---- settings writes ----

void OverlayHost::_schedule_settings_write(const std::string& path, const json& data) {
    if (settings_writer) settings_writer->schedule(path, data);
}

void OverlayHost::_flush_pending_settings_write() {
    if (settings_writer) settings_writer->flush();
}

// ---- shutdown ----

bool OverlayHost::_confirm_unsaved_config() {
    ConfigWindowPart* cw = config_win();
    QWidget* window = cw ? cw->widget() : nullptr;
    if (!window || !window->isVisible() || !cw->has_apply_button() || !cw->apply_enabled()) return true;
    int choice = 0;
    try {
        choice = cw->ask_unsaved_changes();
    } catch (const std::exception& e) {
        osbn::log("[Config] Unsaved-changes prompt failed (non-fatal): " + std::string(e.what()));
        return true;
    }
    if (choice == 2) return true;
    if (choice != 1) return false;
    try {
        cw->save_to_file();
        return true;
    } catch (const std::exception& e) {
        // The changes are not on disk: keep everything open so they are not lost.
        osbn::log("[Config] Unsaved-changes save failed: " + std::string(e.what()));
        if (host_parts().show_error)
            host_parts().show_error(window, "Your changes could not be saved:\n" + std::string(e.what()));
        return false;
    }
}

void OverlayHost::force_close() {
    if (!_confirm_unsaved_config()) return;
    close_now();
}

void OverlayHost::close_now() {
    osbn::log("");
    osbn::log("[Overlay] Stopping loops cleanly...");
    close();
}

void OverlayHost::closeEvent(QCloseEvent* event) {
    try {
        if (host_parts().stop_render_capture) host_parts().stop_render_capture();
    } catch (...) {
        osbn::log_caught_once("[Overlay] ", "stopping render capture on close");
    }
    try {
        if (settings_writer) {
            if (settings_writer->timer() && settings_writer->timer()->isActive()) settings_writer->timer()->stop();
            _flush_pending_settings_write();
        }
    } catch (const std::exception& e) {
        osbn::log("[Overlay] Final settings flush failed: " + std::string(e.what()));
    }
    desk->save_window_position();
    if (timer) timer->stop();
    try {
        if (desk->_efficient_watcher) desk->_efficient_watcher->stop();
    } catch (...) {
        osbn::log_caught_once("[Overlay] ", "stopping the efficient-mode watcher on close");
    }
    if (reader) {
        reader->stop();
        reader->wait();
    }
    try {
        if (host_parts().shutdown_audio_worker) host_parts().shutdown_audio_worker();
    } catch (...) {
        osbn::log_caught_once("[Overlay] ", "shutting down the audio worker on close");
    }
    event->accept();
    // The event loop ends with status 0 and main returns it.
    if (quit_on_close) QApplication::quit();
}

double OverlayHost::frame_time() const { return mono_now() - _t0; }

}  // namespace osbn::overlay
