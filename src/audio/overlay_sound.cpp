#include "audio/overlay_sound.h"

#include "base/config_values.h"
#include "base/log.h"
#include "base/log_once.h"
#include "base/paths.h"
#include "assets/pak_loader.h"
#include "assets/private_files.h"
#include "audio/number_rules.h"
#include "audio/sound_effects.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <random>
#include <typeinfo>

namespace osbn {

namespace {

const json& empty_object() {
    static const json e = json::object();
    return e;
}

// A map member of `j` (a missing, null or non-map one counts as empty).
const json& block(const json& j, const char* key) {
    if (!j.is_object()) return empty_object();
    auto it = j.find(key);
    if (it == j.end() || !it->is_object()) return empty_object();
    return *it;
}

bool file_exists(const std::string& p) { return !p.empty() && QFileInfo::exists(QString::fromStdString(p)); }

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

OverlaySound::OverlaySound(OverlaySoundHost& host) : _host(host) {
    clock = [] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
    pick_index = [](std::size_t n) {
        static std::mt19937 rng{std::random_device{}()};
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
}

// A failure of the host itself reaches the updater's guard.
double OverlaySound::_anim(const std::string& key) const { return _host.anim_number(key).value_or(0.0); }

// ---- frame entry points ------------------------------------------------------------------

bool OverlaySound::sound_step() {
    try {
        _audio_check_char_switch();
    } catch (...) {
        osbn::log_caught_once("[Overlay/Sound] ", "_audio_check_char_switch");
    }
    if (_host.display_is_off()) return false;
    struct Updater {
        const char* name;
        void (OverlaySound::*fn)();
        bool OverlaySound::*logged;
    };
    static const Updater updaters[] = {
        {"_update_master_volume", &OverlaySound::_update_master_volume, &OverlaySound::_master_vol_err_logged},
        {"_update_background_sound", &OverlaySound::_update_background_sound, &OverlaySound::_bg_sound_err_logged},
        {"_update_walk_sound", &OverlaySound::_update_walk_sound, &OverlaySound::_walk_sound_err_logged},
        {"_update_wing_rubbing_sound", &OverlaySound::_update_wing_rubbing_sound, &OverlaySound::_wing_rub_sound_err_logged},
        {"_update_hovering_sound", &OverlaySound::_update_hovering_sound, &OverlaySound::_hover_sound_err_logged},
        {"_update_first_bloom_sound", &OverlaySound::_update_first_bloom_sound, &OverlaySound::_bloom_sound_err_logged},
    };
    for (const Updater& u : updaters) {
        try {
            (this->*u.fn)();
        } catch (const std::exception& e) {
            if (!(this->*u.logged)) {
                log(std::string("[Overlay/Sound] ") + u.name + " EXCEPTION: " + e.what());
                log_err(std::string("  in ") + u.name + " (" + typeid(e).name() + "): " + e.what());
                this->*u.logged = true;
            }
        } catch (...) {
            if (!(this->*u.logged)) {
                log(std::string("[Overlay/Sound] ") + u.name + " EXCEPTION: unknown error");
                log_err(std::string("  in ") + u.name + ": unknown error");
                this->*u.logged = true;
            }
        }
    }
    return true;
}

void OverlaySound::frame_tick(double cursor_x, double cursor_y) {
    // While the display is off the audio was stopped on purpose; restarting the background loop
    // (or speaking a line) would undo that until the display comes back.
    if (_host.display_is_off()) return;
    try {
        _gaze_play_tick(cursor_x, cursor_y);
    } catch (...) {
        osbn::log_caught_once("[Overlay/Sound] ", "_gaze_play_tick");
    }
    try {
        _update_nomvek_background();
    } catch (...) {
        osbn::log_caught_once("[Overlay/Sound] ", "_update_nomvek_background");
    }
}

// ---- character sound files ----------------------------------------------------------------

std::string OverlaySound::_sound_char_id() const {
    try {
        std::string id = _host.char_id();
        if (id.empty()) {
            const json& cfg = _host.hunter_cfg();
            if (cfg.is_object() && cfg.contains("char_id") && cfg["char_id"].is_string()) id = cfg["char_id"].get<std::string>();
        }
        return id.empty() ? std::string("KORVEL") : id;
    } catch (...) {
        osbn::log_caught_once("[Overlay/Sound] ", "_sound_char_id");
        return "KORVEL";
    }
}

std::optional<std::string> OverlaySound::_resolve_sound_path(const std::string& filename) {
    const std::string cid = _sound_char_id();
    // Names come from character definitions: only a plain file name inside the sounds folder.
    if (!is_single_path_component(filename) || !is_single_path_component(cid)) return std::nullopt;
    try {
        // In pack mode only the packs are read: a loose file beside the program never stands in
        // for a packed sound (nobody checks what it is, and the worker would have to open it).
        if (!pak::PAK_MODE()) {
            const std::string plain = pak::asset_root() + "/animations/" + cid + "/sounds/" + filename;
            if (file_exists(plain)) return plain;
            return std::nullopt;
        }
        const std::string key = "animations/" + cid + "/sounds/" + filename;
        if (!pak::exists(key)) return std::nullopt;
        const std::string sub = "ostrebane_audio_cache_chars_" + cid;
        if (!_sound_temp_dir || _sound_temp_dir->empty()) {
            std::string error;
            const std::string root = private_files::dir(&error);
            if (root.empty()) throw std::runtime_error(error);
            _sound_temp_dir = root;
            log("[Overlay/Sound] Sound temp dir: " + root);
        }
        if (auto it = _extracted_sounds.find(key); it != _extracted_sounds.end()) {
            if (file_exists(it->second)) return it->second;
            _extracted_sounds.erase(it);  // removed while running (temp cleaners): copy it again
        }
        std::string error;
        const std::string copy = private_files::materialize(sub, filename, pak::read(key), &error);
        if (copy.empty()) throw std::runtime_error(error);
        _extracted_sounds[key] = copy;
        _extract_failure_logged.erase(filename);
        return copy;
    } catch (const std::exception& e) {
        // Callers resolve every frame: one line per file until it works again.
        if (_extract_failure_logged.insert(filename).second)
            log("[Overlay/Sound] Sound extraction failed for " + filename + ": " + e.what());
        return std::nullopt;
    }
}

std::optional<std::string> OverlaySound::_resolve_walking_sound_path() {
    return _resolve_sound_path("bee_walking_sound.wav");
}

// ---- cues ----------------------------------------------------------------------------------

double OverlaySound::_read_ambience_param(const std::string& param_key, double def) const {
    try {
        const json& amb = block(block(_host.hunter_cfg(), "effects"), "ambience");
        if (amb.contains("enabled") && amb["enabled"].is_boolean() && !amb["enabled"].get<bool>()) return 0.0;
        if (amb.contains("enabled") && !amb["enabled"].is_boolean()) {
            const json& en = amb["enabled"];  // a falsy value (0, "", null) disables as well
            if (en.is_null() || (en.is_number() && en.get<double>() == 0.0) || (en.is_string() && en.get<std::string>().empty()))
                return 0.0;
        }
        const json& params = block(amb, "params");
        if (params.empty()) return 0.0;
        auto it = params.find(param_key);
        if (it == params.end()) return audio_num::clamp01(def);
        double value;
        if (it->is_object()) {
            const json& blk = *it;
            // A default that is not a number fails the read (caller's default), but only when used.
            auto blk_default = [&]() -> double {
                if (!blk.contains("default")) return def;
                const auto v = cfg::number(blk["default"]);
                if (!v) throw std::runtime_error("default is not a number");
                return *v;
            };
            const json& user = _host.user_data();
            const bool has_user = blk.contains("ui_key") && blk["ui_key"].is_string() && user.is_object() &&
                                  user.contains(blk["ui_key"].get<std::string>());
            if (has_user) {
                const auto uv = cfg::number(user[blk["ui_key"].get<std::string>()]);
                value = uv ? *uv : blk_default();
            } else {
                value = blk_default();
            }
        } else {
            const auto v = cfg::number(*it);
            if (!v) return def;
            value = *v;
        }
        return audio_num::clamp01(value);
    } catch (...) {
        osbn::log_caught_once("[Overlay/Sound] ", "_read_ambience_param");
        return def;
    }
}

void OverlaySound::_audio_check_char_switch() {
    const std::string id = _host.char_id();
    if (_audio_last_char_id && *_audio_last_char_id != id) {
        for (const char* key : {"bee_walk", "bee_wing_rub", "bee_hover", "bee_background"}) {
            SoundManager::stop_loop(key);
            SoundManager::stop_rate_loop(key);
        }
        _walk_loop_warm = false;
        _extracted_sounds.clear();
        _bloom_last_petals = 0.0;
    }
    _audio_last_char_id = id;
}

void OverlaySound::_update_master_volume() {
    try {
        const double v = _read_ambience_param("master_volume", 1.0);
        if (!_last_master_vol || std::fabs(v - *_last_master_vol) > 0.001) {
            SoundManager::set_master_volume(v);
            _last_master_vol = v;
        }
    } catch (...) {
        osbn::log_caught_once("[Overlay/Sound] ", "_update_master_volume");
    }
}

void OverlaySound::_update_background_sound() {
    const double u = _read_ambience_param("background_volume", 1.0);
    if (u < 0.001) {
        SoundManager::stop_rate_loop("bee_background");
        return;
    }
    std::string name = "background_sound.wav";
    const json& params = block(block(block(_host.hunter_cfg(), "effects"), "ambience"), "params");
    if (auto it = params.find("background_file"); it != params.end()) {
        if (it->is_object()) {
            if (it->contains("default")) {
                const json& d = (*it)["default"];
                name = d.is_string() ? d.get<std::string>() : d.dump();
            }
        } else {
            name = it->is_string() ? it->get<std::string>() : it->dump();
        }
    }
    if (const auto path = _resolve_sound_path(name)) {
        SoundManager::start_rate_loop("bee_background", *path, u, 1.0);
        SoundManager::set_rate_loop_volume("bee_background", u);
    } else {
        SoundManager::stop_rate_loop("bee_background");
    }
}

void OverlaySound::_update_walk_sound() {
    const double w = _anim("walk_active");
    const double c = _read_ambience_param("walk_volume", 1.0);
    if (c < 0.001) {
        SoundManager::stop_loop("bee_walk");
        _walk_loop_warm = false;
        return;
    }
    const double volume = w > 0.01 ? audio_num::first_min(1.0, w * c) : 0.0;
    if (w > 0.01) _walk_loop_warm = true;
    if (!_walk_loop_warm) return;
    const auto path = _resolve_walking_sound_path();
    if (!path) return;
    SoundManager::start_loop("bee_walk", *path, volume);
    SoundManager::set_loop_volume("bee_walk", volume);
}

void OverlaySound::_update_wing_rubbing_sound() {
    const double e = _anim("wing_vibration_envelope");
    const double c = _read_ambience_param("wing_rub_volume", 1.0);
    if (c < 0.001) {
        SoundManager::stop_loop("bee_wing_rub");
        return;
    }
    if (e > 0.5) {
        const double volume = audio_num::first_min(1.0, c);
        const auto path = _resolve_sound_path("bee_wings_rubbing_sound.wav");
        if (!path) return;
        SoundManager::start_loop("bee_wing_rub", *path, volume);
        SoundManager::set_loop_volume("bee_wing_rub", volume);
    } else {
        SoundManager::stop_loop("bee_wing_rub");
    }
}

void OverlaySound::_update_hovering_sound() {
    const double f = _anim("wing_flap_active");
    const double l = _anim("wing_lift_frac");
    const double c = _read_ambience_param("hover_volume", 1.0);
    if (c < 0.001) {
        SoundManager::stop_loop("bee_hover");
        return;
    }
    if (f > 0.5) {
        const double volume = audio_num::first_min(1.0, audio_num::first_max(l, 0.45) * c);
        const auto path = _resolve_sound_path("bee_hovering_sound.wav");
        if (!path) return;
        SoundManager::start_loop("bee_hover", *path, volume);
        SoundManager::set_loop_volume("bee_hover", volume);
    } else {
        SoundManager::stop_loop("bee_hover");
    }
}

void OverlaySound::_update_first_bloom_sound() {
    const double p = _anim("body_petals_active");
    const double last = _bloom_last_petals;
    _bloom_last_petals = p;
    if (!(p > 0.5 && last <= 0.5)) return;
    const double c = _read_ambience_param("bloom_volume", 1.0);
    if (c < 0.001) return;
    const auto path = _resolve_sound_path("first_bloom_sound.wav");
    if (!path) return;
    SoundManager::play_path(*path, c);
}

// ---- gaze voice lines -------------------------------------------------------------------

std::vector<std::string> OverlaySound::_gaze_files() const {
    std::vector<std::string> out;
    const json& amb = block(block(_host.hunter_cfg(), "effects"), "ambience");
    const json* list = nullptr;
    if (amb.contains("gaze_files") && amb["gaze_files"].is_array()) {
        list = &amb["gaze_files"];
    } else {
        const json& params = block(amb, "params");
        if (params.contains("gaze_files") && params["gaze_files"].is_array()) list = &params["gaze_files"];
    }
    if (!list) return out;
    for (const json& e : *list) {
        if (!e.is_string()) continue;
        const std::string name = e.get<std::string>();
        if (name.size() >= 4 && lower(name.substr(name.size() - 4)) == ".wav") out.push_back(name);
    }
    return out;
}

void OverlaySound::_gaze_play_tick(double cx, double cy) {
    const double now = clock();
    if (_gaze_files().empty()) return;
    if (!_host.click_through_mode()) return;

    const std::optional<QRect> geo = _host.window_geometry();
    if (!geo) return;
    const json& eyes = block(block(_host.hunter_cfg(), "effects"), "eyes");
    const json& crop = block(eyes, "crop");
    const json& eye_params = block(eyes, "params");
    auto c = [&](const char* k) { return crop.contains(k) ? cfg::number(crop[k]).value_or(0.0) : 0.0; };
    const double canvas_w = c("canvas_w"), canvas_h = c("canvas_h");
    const double fx = canvas_w > 1.0 ? (c("x") + c("w") * 0.5) / canvas_w : 0.5;
    const double fy = canvas_h > 1.0 ? (c("y") + c("h") * 0.5) / canvas_h : 0.33;
    const double ex = geo->x() + geo->width() * fx;
    const double ey = geo->y() + geo->height() * fy;
    double radius_param = 480.0;
    if (eye_params.contains("cursor_gaze_radius_px")) {
        const json& r = eye_params["cursor_gaze_radius_px"];
        radius_param = r.is_object() ? (r.contains("default") ? cfg::number(r["default"]).value_or(480.0) : 480.0)
                                     : cfg::number(r).value_or(480.0);
    }
    const double radius = audio_num::first_max(40.0, radius_param);
    const double dist = std::hypot(cx - ex, cy - ey);
    const bool inside = dist <= radius;

    if (now < _gaze_cd_until) return;
    auto restart = [&] {
        _gaze_dir = 0;
        _gaze_swings = 0;
        _gaze_seed_x.reset();
    };
    if (dist > 1.5 * radius) {
        restart();
        return;
    }
    if (now - _gaze_move_t.value_or(now) > IDLE_RESET) restart();

    if (_gaze_dir == 0) {
        if (!_gaze_seed_x) {
            _gaze_seed_x = cx;
            _gaze_move_t = now;
        } else if (cx - *_gaze_seed_x >= SWING_MIN) {
            _gaze_dir = 1;
            _gaze_extreme_x = cx;
            _gaze_move_t = now;
        } else if (*_gaze_seed_x - cx >= SWING_MIN) {
            _gaze_dir = -1;
            _gaze_extreme_x = cx;
            _gaze_move_t = now;
        }
        return;
    }
    const double extreme = _gaze_extreme_x.value_or(cx);
    if (_gaze_dir == 1) {
        if (cx > extreme) {
            _gaze_extreme_x = cx;
            _gaze_move_t = now;
            return;
        }
        if (extreme - cx < SWING_MIN) return;
        _gaze_dir = -1;
    } else {
        if (cx < extreme) {
            _gaze_extreme_x = cx;
            _gaze_move_t = now;
            return;
        }
        if (cx - extreme < SWING_MIN) return;
        _gaze_dir = 1;
    }
    _gaze_extreme_x = cx;
    _gaze_move_t = now;
    if (inside) {
        ++_gaze_swings;
        if (_gaze_swings >= SWINGS) {
            _gaze_cd_until = now + COOLDOWN_S;
            restart();
            _play_random_gaze_line();
        }
    }
}

void OverlaySound::_play_random_gaze_line() {
    try {
        const double now = clock();
        if (now - _gaze_last_play_t < 1.5) return;
        _gaze_last_play_t = now;
        const std::vector<std::string> pool = _gaze_files();
        if (pool.empty()) return;
        std::vector<std::string> candidates;
        for (const auto& n : pool)
            if (!_gaze_last_file || n != *_gaze_last_file) candidates.push_back(n);
        if (candidates.empty()) candidates = pool;
        const std::string name = candidates[pick_index(candidates.size()) % candidates.size()];
        const auto path = _resolve_sound_path(name);
        if (!path) return;
        _gaze_last_file = name;
        _gaze_cd_until = now + _gaze_clip_duration(*path) + 5.0;
        SoundManager::play_path(*path, _read_ambience_param("gaze_volume", 1.0));
    } catch (const std::exception& e) {
        log(std::string("[GazePlay] failed: ") + e.what());
    }
}

double OverlaySound::_gaze_clip_duration(const std::string& path) {
    if (auto it = _gaze_dur_cache.find(path); it != _gaze_dur_cache.end()) return it->second;
    double length = 4.0;
    [&] {
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly)) return;
        auto u16 = [](const QByteArray& b, int o) {
            return static_cast<uint32_t>(static_cast<uint8_t>(b[o]) | (static_cast<uint8_t>(b[o + 1]) << 8));
        };
        auto u32 = [&](const QByteArray& b, int o) { return u16(b, o) | (u16(b, o + 2) << 16); };
        const QByteArray head = f.read(12);
        if (head.size() < 12 || head.left(4) != "RIFF" || head.mid(8, 4) != "WAVE") return;
        bool have_fmt = false;
        uint32_t channels = 0, rate = 0, bytes_per_sample = 0;
        for (;;) {
            const QByteArray ch = f.read(8);
            if (ch.size() < 8) return;
            const QByteArray id = ch.left(4);
            const uint32_t size = u32(ch, 4);
            if (id == "fmt ") {
                const QByteArray fmt = f.read(size);
                if (fmt.size() < 16 || static_cast<uint32_t>(fmt.size()) < size) return;
                const uint32_t tag = u16(fmt, 0);
                channels = u16(fmt, 2);
                rate = u32(fmt, 4);
                const uint32_t bits = u16(fmt, 14);
                if (tag == 0xFFFE) {
                    // Extensible: the sub-format's first two bytes name the format (1 = PCM).
                    if (fmt.size() < 40 || u16(fmt, 24) != 1) return;
                    static const QByteArray pcm_tail = QByteArray::fromHex("000000001000800000aa00389b71");
                    if (fmt.mid(26, 14) != pcm_tail) return;
                } else if (tag != 1) {
                    return;
                }
                bytes_per_sample = (bits + 7) / 8;
                if (bytes_per_sample == 0 || channels == 0) return;
                have_fmt = true;
                if (size % 2) f.read(1);
            } else if (id == "data") {
                if (!have_fmt) return;
                const uint64_t frames = size / (channels * bytes_per_sample);
                if (rate > 0) length = static_cast<double>(frames) / static_cast<double>(rate);
                return;
            } else {
                if (!f.seek(f.pos() + size + (size % 2))) return;
            }
        }
    }();
    _gaze_dur_cache[path] = length;
    return length;
}

void OverlaySound::_update_nomvek_background() {
    if (lower(_host.char_id()) != "nomvek") {
        SoundManager::stop_loop("nomvek_background");
        return;
    }
    const double vol = _read_ambience_param("background_volume", 0.5);
    if (vol < 0.001) {
        SoundManager::stop_loop("nomvek_background");
        return;
    }
    if (const auto path = _resolve_sound_path("Nomvek_background.wav")) SoundManager::start_loop("nomvek_background", *path, vol);
}

}  // namespace osbn
