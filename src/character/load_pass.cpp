// The load pass's frame: re-entry guard, core-definition cache, settings source, error frame,
// publishing and the master-scale step. The phases live in pass_*.cpp.
#include "character/load_pass.h"

#include <QDateTime>
#include <QFileInfo>

#include <cmath>

#include "base/log.h"
#include "base/paths.h"
#include "assets/core_path.h"
#include "assets/pak_loader.h"
#include "character/pass_context.h"

namespace osbn::character {
namespace detail {

bool PassCtx::unlocked(int64_t level) const {
    // The server hands a whole number; anything unusable counts as the starting level.
    double pl = 1.0;
    if (!cfg::try_float(level_raw(), pl) || std::isnan(pl)) pl = 1.0;
    return static_cast<double>(level) <= pl;
}

json& PassCtx::effects() {
    static thread_local json empty;
    auto it = core.find("effects");
    if (it == core.end()) {
        empty = json::object();
        return empty;
    }
    if (!it->is_object()) throw PassError("'effects' is not an object");
    return *it;
}

bool is_absolute_path(const std::string& p) {
    if (p.empty()) return false;
    if (p[0] == '/' || p[0] == '\\') return true;
    return p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && (p[2] == '/' || p[2] == '\\');
}

std::string form_dir(const std::string& char_dir, const json& form) {
    if (form.is_string()) return paths::form_asset_dir(char_dir, form.get<std::string>());
    return char_dir;
}

}  // namespace detail

using detail::PassCtx;
using detail::PassError;

std::string path_join(const std::string& a, const std::string& b) {
    if (b.empty()) return a.empty() || a.back() == '/' ? a : a + "/";
    if (b[0] == '/' || a.empty()) return b;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

std::string live_texture_path(const json& asset_root, const std::string& path) {
    std::string root;
    if (asset_root.is_string()) root = asset_root.get<std::string>();
    else if (!asset_root.is_null()) root = pyv::str(asset_root);
    size_t a = 0, b = root.size();
    while (a < b && (root[a] == '/' || root[a] == '\\')) ++a;
    while (b > a && (root[b - 1] == '/' || root[b - 1] == '\\')) --b;
    root = root.substr(a, b - a);
    std::string live = path;
    for (char& ch : live)
        if (ch == '\\') ch = '/';
    if (!root.empty() && pyv::starts_with(live, root + "/")) live = live.substr(root.size() + 1);
    return live;
}

void merge_definition(MergeInput in, MergeOutput& out) {
    out.core = std::move(in.core);
    out.user = in.user.is_object() ? std::move(in.user) : json::object();
    if (!out.core.is_object()) throw PassError("core definition is not a JSON object");
    PassCtx c{out.core, out.user, out};
    c.preview = in.is_live_preview;
    c.player = in.player;
    c.flags = in.flags;
    c.exists = in.exists;
    c.char_dir = in.char_dir;
    c.user_path = in.user_path;
    if (!c.exists) c.exists = [](const std::string& p) { return pak::exists(p); };
    detail::phase_exposed_scan(c);
    detail::phase_egg(c);
    detail::phase_exposed_apply(c);
    detail::phase_stale(c);
    detail::phase_switches(c);
    detail::phase_badge_banner(c);
    detail::phase_loadout(c);
    detail::phase_egg_textures(c);
    detail::phase_variants(c);
    detail::phase_level_gates(c);
}

namespace {

std::optional<double> file_mtime(const std::string& path) {
    const QFileInfo fi(QString::fromStdString(path));
    if (!fi.isFile()) return std::nullopt;
    return static_cast<double>(fi.lastModified().toMSecsSinceEpoch()) / 1000.0;
}

json read_core(LiveState& L, const std::string& core_path) {
    const std::optional<double> mtime = file_mtime(core_path);
    auto it = L._core_data_cache.find(core_path);
    if (it != L._core_data_cache.end() && it->second.mtime == mtime) return it->second.pristine;
    const QByteArray bytes = pak::open(core_path, "r");
    json core = parse_json(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    L._core_data_cache[core_path] = CoreCacheEntry{core, mtime};
    return core;
}

// The pass's write-back replaces a settings file it could not use: the file is kept beside it
// first (once per distinct content).
void keep_unusable_settings(const std::string& user_path) {
    if (!QFileInfo(QString::fromStdString(user_path)).isFile()) return;
    const KeptAside aside = keep_aside(user_path, ".corrupt");
    if (!aside.ok) osbn::log("[Engine] Could not keep the unreadable settings file aside: " + aside.error);
    else if (aside.fresh) osbn::log("[Engine] Kept the unreadable settings file as " + aside.file_name);
}

// The settings source of this pass: the live preview of this character, else the file.
json read_user(LiveState& L, const std::string& user_path, bool& is_live_preview) {
    is_live_preview = false;
    const auto& pv = L.preview_user_settings;
    if (pv && pv->char_id == L.char_id) {
        if (!pv->data) throw PassError("'data'");
        is_live_preview = true;
        return pv->data->is_object() ? *pv->data : json::object();
    }
    const QFileInfo fi(QString::fromStdString(user_path));
    if (!fi.exists()) return json::object();
    json user;
    try {
        user = read_json_file(user_path);
    } catch (const std::exception&) {
        osbn::log(">> [Engine] User settings corrupted. Using defaults.");
        keep_unusable_settings(user_path);
        return json::object();
    }
    if (!user.is_object()) {
        osbn::log(">> [Engine] User settings not an object. Using defaults.");
        keep_unusable_settings(user_path);
        user = json::object();
    }
    const json* ms = cfg::get(user, "master_scale");
    osbn::log("[Settings] READ from disk \u2014 master_scale=" + (ms ? pyv::str(*ms) : std::string("(missing)")) +
              ", player_level=" + (L.player_level.is_null() ? std::string("(not set)") : pyv::str(L.player_level)));
    return user;
}

bool py_equal(const json& a, const json& b) {
    const bool an = a.is_number() || a.is_boolean(), bn = b.is_number() || b.is_boolean();
    if (an && bn) return cfg::to_float(a) == cfg::to_float(b);
    return pyv::deep_equal(a, b);
}

void publish(LoadHost& host, LiveState& L, json&& core, json&& user) {
    L.hunter_cfg = std::make_shared<json>(std::move(core));
    cfg::bump_revision();
    L._user_data = std::make_shared<json>(std::move(user));
    L.slot_enabled_state = json::object();
    L.slot_available_state = json::object();
    fill_slot_maps(*L.hunter_cfg, L.slot_enabled_state, L.slot_available_state);

    if (host.config_window_shown()) {
        const json level = L.player_level.is_null() ? json(1) : L.player_level;
        ArmoryState st = armory_state(*L._user_data, cfg::to_int(level), L.player_form, L.player_egg_phase);
        if (!L._last_armory_state || !(*L._last_armory_state == st)) {
            L._last_armory_state = st;
            try {
                host._build_scroll_content("armory");
            } catch (const std::exception& e) {
                osbn::log(std::string("[Overlay] Armory rebuild failed: ") + e.what());
            }
        }
    }

    const json wm = cfg::get_or(*L._user_data, "wallpaper_mode", false);
    const json host_wm = L.wallpaper_mode.is_null() ? json(false) : L.wallpaper_mode;
    if (!py_equal(wm, host_wm)) {
        L.wallpaper_mode = wm;
        host.update_window_flags();
    }
    const bool em = cfg::truthy(cfg::get_or(*L._user_data, "efficient_mode", true));
    if (em != L.efficient_mode.value_or(true)) L.efficient_mode = em;
    host._refresh_efficient_mode();
}

void sync_master_scale(LoadHost& host, LiveState& L) {
    json ms = cfg::get_or(*L.hunter_cfg, "master_scale", 1.0);
    if (ms.is_object()) ms = cfg::get_or(ms, "default", 1.0);
    const double target = cfg::to_float(ms);
    L._target_master_scale = target;
    if (!L._lhj_master_scale_synced) {
        L._current_master_scale = target;
        L._lhj_master_scale_synced = true;
    } else if (!L._current_master_scale) {
        L._current_master_scale = target;
    }
    if (L._swap_in_progress || L._post_swap_pending) return;
    if (std::fabs(target - *L._current_master_scale) > 0.0001) {
        L._current_master_scale = target;
        host._scale_transition();
        return;
    }
    const bool flying = host.anim_number("wing_lift_frac") > 0.15 || host.anim_number("summon_active") > 0.5 ||
                        L._post_expand_active;
    host._apply_current_scale(flying);
}

void load_impl(LoadHost& host, const std::string& core_path, const std::string& user_path) {
    LiveState& L = host.live();
    try {
        MergeInput in;
        in.core = read_core(L, core_path);
        in.user = read_user(L, user_path, in.is_live_preview);
        in.player = PlayerState{L.player_level, L.player_temperature, L.player_form, L.player_heating};
        in.flags = HostFlags{L._initial_boot, L._swap_in_progress, L._post_swap_pending};
        in.exists = [](const std::string& p) { return pak::exists(p); };
        in.char_dir = paths::int_char_dir();
        in.user_path = user_path;

        MergeOutput out;
        std::exception_ptr failure;
        try {
            merge_definition(std::move(in), out);
        } catch (...) {
            failure = std::current_exception();
        }
        // What the completed phases did to the host stands, whether or not a later one failed.
        if (out.egg_phase_done) L.player_egg_phase = out.player_egg_phase;
        if (out.egg_at_plateau) {
            try {
                host.set_anim_flag("egg_at_plateau", *out.egg_at_plateau);
            } catch (const std::exception&) {
            }
        }
        for (const std::string& line : out.lines) osbn::log(line);
        if (out.write_back) host._schedule_settings_write(user_path, *out.write_back);
        if (failure) std::rethrow_exception(failure);

        publish(host, L, std::move(out.core), std::move(out.user));
        sync_master_scale(host, L);
    } catch (const std::exception& e) {
        osbn::log(std::string("[Overlay] Smart Loader Error: ") + e.what());
        if (L.hunter_cfg && !L.hunter_cfg->empty()) host._apply_current_scale(false);
    }
}

}  // namespace

void load_hunter_json(LoadHost& host, std::optional<std::string> core_path, std::optional<std::string> user_path) {
    LiveState& L = host.live();
    if (L._lhj_running) return;
    L._lhj_running = true;
    struct Clear {
        LiveState& l;
        ~Clear() { l._lhj_running = false; }
    } clear{L};
    const std::string cp = core_path && !core_path->empty() ? *core_path : core_json_path();
    const std::string up = user_path && !user_path->empty() ? *user_path : paths::user_json_path();
    load_impl(host, cp, up);
}

void fill_slot_maps(const json& cfg, json& en, json& av) {
    const json* effects = cfg::get(cfg, "effects");
    if (!effects) return;
    if (!effects->is_object()) throw PassError("'effects' is not an object");
    for (const auto& [name, blk] : effects->items()) {
        if (!blk.is_object()) continue;
        const json* slot = cfg::get(blk, "ui_slot");
        if (!cfg::truthy(slot)) continue;
        const std::string s = pyv::str(*slot);
        const bool on = cfg::truthy(cfg::get(blk, "enabled"));
        if (on && !cfg::truthy(cfg::get(blk, "none"))) en[s] = true;
        else if (!en.contains(s)) en[s] = false;
        if (on) av[s] = true;
        else if (!av.contains(s)) av[s] = false;
    }
    for (const auto& [name, blk] : effects->items()) {
        if (!blk.is_object() || !cfg::truthy(cfg::get(blk, "enabled"))) continue;
        const json* enables = cfg::get(blk, "enables");
        if (!enables) continue;
        if (enables->is_null() || enables->is_number() || enables->is_boolean())
            throw PassError(std::string("'") + enables->type_name() + "' object is not iterable");
        std::vector<std::string> names;
        if (enables->is_string()) {
            for (char ch : enables->get<std::string>()) names.emplace_back(1, ch);
        } else if (enables->is_object()) {
            for (const auto& [k, v] : enables->items()) names.push_back(k);
        } else {
            for (const json& n : *enables)
                if (n.is_string()) names.push_back(n.get<std::string>());
        }
        for (const std::string& n : names) {
            const json* target = cfg::get(*effects, n);
            if (!target) continue;
            if (!target->is_object()) throw PassError("'" + std::string(target->type_name()) + "' object has no attribute 'get'");
            const json* slot = cfg::get(*target, "ui_slot");
            if (cfg::truthy(slot)) av[pyv::str(*slot)] = true;
        }
    }
}

std::pair<json, json> slot_maps(const json& cfg) {
    json en = json::object(), av = json::object();
    fill_slot_maps(cfg, en, av);
    return {en, av};
}

ArmoryState armory_state(const json& user, long long level, const json& form, const json& egg_phase) {
    auto snapshot = [&](const char* key) {
        const json* v = cfg::get(user, key);
        if (!cfg::truthy(v)) return std::string("{}");
        // Sorted keys, numbers with their kind: equal exactly when keys and values are equal.
        return nlohmann::json(nlohmann::json::parse(v->dump())).dump();
    };
    ArmoryState st;
    st.loadout = snapshot("loadout");
    st.variants = snapshot("variants");
    st.level = level;
    st.form = cfg::truthy(form) ? pyv::str(form) : std::string();
    st.egg_phase = cfg::truthy(egg_phase) ? cfg::to_int(egg_phase) : 0;
    return st;
}

}  // namespace osbn::character
