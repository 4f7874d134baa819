// Every character definition of the build's demo asset tree through the settings bootstrap and
// the full load pass, once on the plain tree (development mode) and once on the build's packs:
// no error frame, a live configuration with what the definition names, every file it names
// present, and a valid settings file. The build generates and packs the tree before this test
// program is linked, so a missing tree is a failure here, not a reason to skip.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>
#include <tuple>

#include "base/debounced_writer.h"
#include "base/paths.h"
#include "assets/core_path.h"
#include "assets/pak_loader.h"
#include "assets/pak_passphrase.h"
#include "character/fake_host.h"
#include "character/load_pass.h"
#include "character/settings_store.h"

using osbn::json;
using namespace osbn::character;

namespace {

QString bin_dir() { return osbn::test::binary_dir() + "/bin"; }

struct DemoForm {
    std::string id;
    std::string form;  // "" for a character without forms
    std::string file;  // the definition as found in the plain tree
    bool operator<(const DemoForm& o) const { return std::tie(id, form) < std::tie(o.id, o.form); }
};

// The definitions the generator wrote: <id>/core_<id>.json, <id>/core_<id>_egg.json and
// <id>/form_N/core_<id>_form_N.json.
std::vector<DemoForm> demo_forms() {
    std::vector<DemoForm> out;
    const QString root = bin_dir() + "/animations";
    QDirIterator it(root, {"core_*.json"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        const QStringList parts = rel.split('/');
        const std::string id = parts[0].toStdString();
        const std::string stem = QFileInfo(path).completeBaseName().toStdString();
        std::string form;
        if (parts.size() == 3) form = parts[1].toStdString();
        else if (stem == "core_" + id + "_egg") form = "egg";
        out.push_back({id, form, path.toStdString()});
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string trim_slashes(std::string s) {
    while (!s.empty() && (s.front() == '/' || s.front() == '\\')) s.erase(s.begin());
    while (!s.empty() && (s.back() == '/' || s.back() == '\\')) s.pop_back();
    return s;
}
std::string join(const std::string& a, const std::string& b) { return trim_slashes(b).empty() ? a : a + "/" + b; }
std::string text(const json& obj, const char* key) {
    const auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A file the live configuration names, with the places a renderer may look for it.
struct Named {
    std::string what;
    std::vector<std::string> candidates;
};

// Every texture, mask and picture path of a live configuration, resolved the way the load pass
// and the renderers resolve them: form-folder relative, an effect's own files also under its
// asset root, egg-phase files relative to the character folder, badge and banner pictures
// relative to textures/.
std::vector<Named> named_files(const json& cfg, const std::string& char_dir, const std::string& form_dir) {
    std::vector<Named> out;
    auto add = [&](std::string what, std::vector<std::string> c) { out.push_back({std::move(what), std::move(c)}); };
    if (const auto l = cfg.find("layers"); l != cfg.end() && l->is_object())
        for (const auto& [name, layer] : l->items())
            if (layer.is_object() && !text(layer, "file").empty())
                add("layers." + name, {join(form_dir, text(layer, "file"))});
    if (const auto t = cfg.find("textures"); t != cfg.end() && t->is_object())
        for (const auto& [name, p] : t->items())
            if (p.is_string() && !p.get<std::string>().empty()) add("textures." + name, {join(form_dir, p.get<std::string>())});
    if (const auto s = cfg.find("sounds"); s != cfg.end() && s->is_object())
        for (const auto& [name, f] : s->items())
            if (f.is_string()) add("sounds." + name, {"animations/interface/gear_sounds/" + f.get<std::string>()});

    const json& effects = cfg.at("effects");
    for (const auto& [name, fx] : effects.items()) {
        if (!fx.is_object()) continue;
        const std::string root = trim_slashes(text(fx, "asset_root"));
        const std::string tex = text(fx, "texture"), mask = text(fx, "mask"), inside = text(fx, "inside_texture");
        if (!tex.empty()) add(name + ".texture", {join(join(form_dir, root), tex), join(form_dir, tex)});
        if (!mask.empty()) add(name + ".mask", {join(join(form_dir, root), mask), join(form_dir, mask)});
        if (!inside.empty()) add(name + ".inside_texture", {join(char_dir, inside)});
        const std::string src = text(fx, "texture_source");
        if (!src.empty()) add(name + ".texture_source", {join(form_dir, "textures/" + src)});
        if (const auto ct = fx.find("child_textures"); ct != fx.end() && ct->is_object())
            for (const auto& [child, entry] : ct->items()) {
                if (entry.is_string()) add(name + ".child_textures." + child, {join(form_dir, entry.get<std::string>())});
                else if (entry.is_object())
                    for (const auto& [eff, p] : entry.items())
                        if (p.is_string()) add(name + ".child_textures." + child + "." + eff, {join(form_dir, p.get<std::string>())});
            }
        const auto vars = fx.find("variants");
        if (vars == fx.end() || !vars->is_array()) continue;
        for (const json& v : *vars) {
            if (!v.is_object()) continue;
            const std::string vname = name + ".variants." + text(v, "id");
            if (v.contains("egg_phase")) {
                if (!text(v, "texture").empty()) add(vname + ".texture", {join(char_dir, text(v, "texture"))});
                if (!text(v, "mask").empty()) add(vname + ".mask", {join(join(char_dir, root), text(v, "mask"))});
                if (!text(v, "inside_texture").empty()) add(vname + ".inside_texture", {join(char_dir, text(v, "inside_texture"))});
                continue;
            }
            if (!text(v, "texture").empty()) add(vname + ".texture", {join(form_dir, text(v, "texture"))});
            for (const char* group : {"textures", "masks"})
                if (const auto g = v.find(group); g != v.end() && g->is_object())
                    for (const auto& [target, p] : g->items())
                        if (p.is_string() && !p.get<std::string>().empty())
                            add(vname + "." + group + "." + target, {join(form_dir, p.get<std::string>())});
        }
    }
    return out;
}

// Exposed parameter blocks (an object with `ui_key` and `default`, outside lists) by path.
void exposed_blocks(const json& data, std::vector<std::string>& path, std::vector<std::pair<std::vector<std::string>, json>>& out) {
    if (!data.is_object()) return;
    if (data.contains("ui_key") && data.contains("default")) {
        out.emplace_back(path, data);
        return;
    }
    for (const auto& [k, v] : data.items()) {
        path.push_back(k);
        exposed_blocks(v, path, out);
        path.pop_back();
    }
}

const json* at_path(const json& root, const std::vector<std::string>& path) {
    const json* cur = &root;
    for (const std::string& k : path) {
        if (!cur->is_object() || !cur->contains(k)) return nullptr;
        cur = &(*cur)[k];
    }
    return cur;
}

std::vector<std::string> keys_of(const json& j) {
    std::vector<std::string> out;
    for (const auto& [k, v] : j.items()) out.push_back(k);
    return out;
}

json read_settings(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot open " + path);
    const QByteArray b = f.readAll();
    return osbn::parse_json(std::string_view(b.constData(), static_cast<size_t>(b.size())));
}

// The recording host with the program's own settings writer behind the write-back.
struct DemoHost : osbn::test::FakeHost {
    osbn::DebouncedSettingsWriter writer{nullptr, 60000};
    void _schedule_settings_write(const std::string& path, const json& data) override {
        FakeHost::_schedule_settings_write(path, data);
        writer.schedule(path, data);
    }
};

struct PlayerCase {
    long long level;
    json temperature;  // null: none
};

void run_all(bool pack_mode) {
    const QString bin = bin_dir();
    ASSERT_TRUE(QFileInfo(bin + "/animations").isDir())
        << "the build writes the demo tree to " << bin.toStdString() << "/animations (target demo_assets)";
    qputenv("OSBN_ASSET_ROOT", bin.toUtf8());
    qunsetenv(osbn::pak::PASSPHRASE_ENV);  // the packs carry the build's own passphrase
    osbn::pak::InitOptions o;
    o.asset_root = bin.toStdString();
    if (pack_mode) o.pack_dirs = {bin.toStdString()};
    else o.force_dev = true;
    osbn::pak::init(o);
    ASSERT_EQ(osbn::pak::PAK_MODE(), pack_mode);
    if (pack_mode) {
        ASSERT_FALSE(osbn::pak::loaded_packs().empty()) << "the build packs the tree (target demo_packs)";
        EXPECT_EQ(osbn::pak::loaded_packs().size(), static_cast<size_t>(QDir(bin).entryList({"*.pak"}, QDir::Files).size()));
    }

    const std::vector<DemoForm> forms = demo_forms();
    std::set<std::pair<std::string, std::string>> found;
    for (const DemoForm& f : forms) found.insert({f.id, f.form});
    const std::set<std::pair<std::string, std::string>> expected = {
        {"dunmarch", ""}, {"tismore", ""}, {"quillet", ""}, {"nomvek", ""}, {"korvel", "egg"}, {"korvel", "form_1"}, {"korvel", "form_3"}};
    ASSERT_EQ(found, expected) << "the generator's five characters with korvel's egg and forms";

    for (const DemoForm& f : forms) {
        SCOPED_TRACE(f.id + (f.form.empty() ? std::string() : "/" + f.form) + (pack_mode ? " (packs)" : " (plain tree)"));
        osbn::paths::set_active_char(f.id);
        osbn::paths::set_active_form(f.form);
        ASSERT_EQ(osbn::paths::active_char(), f.id);
        const std::string core_path = osbn::core_json_path();
        ASSERT_TRUE(osbn::pak::exists(core_path)) << core_path;
        const json def = osbn::pak::load_json(core_path);
        ASSERT_TRUE(def.is_object());
        EXPECT_EQ(def, osbn::read_json_file(f.file)) << "the pack holds the plain tree's definition";

        // Settings bootstrap: no file yet -> every exposed parameter at its default plus the
        // factory look.
        const std::string user_path = osbn::paths::user_json_path();
        QFile::remove(QString::fromStdString(user_path));
        osbn::clear_log_ring();
        _ensure_default_settings();
        ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(user_path)));
        json boot;
        ASSERT_NO_THROW(boot = read_settings(user_path)) << "the bootstrap wrote no valid JSON";
        ASSERT_TRUE(boot.is_object());
        EXPECT_EQ(osbn::test::log_lines_with("[Defaults] Generated " + f.id + "_settings.json from core defaults (" +
                                             std::to_string(boot.size()) + " keys)").size(), 1u);
        std::vector<std::string> path;
        std::vector<std::pair<std::vector<std::string>, json>> blocks;
        exposed_blocks(def, path, blocks);
        ASSERT_FALSE(blocks.empty());
        for (const auto& [p, law] : blocks) {
            const std::string key = law["ui_key"].get<std::string>();
            ASSERT_TRUE(boot.contains(key)) << key;
        }
        const json seed = osbn::pak::load_json("animations/_defaults/" + f.id + "_settings.json");
        for (const char* k : {"loadout", "variants", "banner", "badge"})
            if (seed.contains(k)) {
                EXPECT_EQ(boot[k], seed[k]) << k;
            }
        for (const auto& [k, v] : seed.items())
            if (k.rfind("__toggle_", 0) == 0) {
                EXPECT_EQ(boot[k], v) << k;
            }

        std::vector<PlayerCase> players = {{1, nullptr}, {99, nullptr}};
        if (f.form == "egg") players = {{1, 10}, {1, 45}, {99, 75}, {99, 95}};
        for (const PlayerCase& pc : players) {
            SCOPED_TRACE("level " + std::to_string(pc.level) + " temperature " + pc.temperature.dump());
            DemoHost host;
            host.state.char_id = f.id;
            host.state.player_level = pc.level;
            host.state.player_temperature = pc.temperature;
            host.state.player_form = f.form.empty() ? json(nullptr) : json(f.form);
            host.state._initial_boot = true;
            osbn::clear_log_ring();
            load_hunter_json(host);

            const std::string log = osbn::get_recent_log(250);
            EXPECT_EQ(log.find("Smart Loader Error"), std::string::npos) << log;
            EXPECT_EQ(log.find("missing"), std::string::npos) << "the definition names a file the tree lacks:\n" << log;
            ASSERT_TRUE(host.state.hunter_cfg) << "nothing published";
            EXPECT_EQ(host.count("apply"), 1) << "handed to the renderers once";
            EXPECT_TRUE(host.writes.empty()) << "no write-back during the initial boot";
            const json& cfg = *host.state.hunter_cfg;

            // What the definition names is in the live configuration, in its order.
            for (const auto& [k, v] : def.items()) EXPECT_TRUE(cfg.contains(k)) << k;
            ASSERT_TRUE(cfg["effects"].is_object());
            EXPECT_EQ(keys_of(cfg["effects"]), keys_of(def["effects"]));
            std::set<std::string> layers;
            for (const auto& [name, fx] : def["effects"].items()) {
                if (!fx.contains("layer")) continue;
                layers.insert(fx["layer"].get<std::string>());
                EXPECT_EQ(cfg["effects"][name]["layer"], fx["layer"]) << name;
            }
            EXPECT_TRUE(layers.count("breathing")) << "every form has its body";
            for (const auto& [p, law] : blocks) {
                const json* live = at_path(cfg, p);
                ASSERT_TRUE(live) << law["ui_key"];
                ASSERT_TRUE(live->is_number()) << law["ui_key"] << " = " << live->dump();
                const double v = live->get<double>();
                EXPECT_GE(v, law["min"].get<double>() - 1e-9) << law["ui_key"];
                EXPECT_LE(v, law["max"].get<double>() + 1e-9) << law["ui_key"];
            }
            ASSERT_TRUE(host.state._current_master_scale);
            EXPECT_EQ(*host.state._current_master_scale, cfg["master_scale"].get<double>());
            if (f.form == "egg") {
                EXPECT_TRUE(host.state.player_egg_phase.is_number_integer()) << "each temperature has its phase";
            }

            const std::string char_dir = osbn::paths::int_char_dir();
            const std::string form_dir = osbn::paths::form_asset_dir(char_dir, f.form);
            const std::vector<Named> files = named_files(cfg, char_dir, form_dir);
            EXPECT_GT(files.size(), 10u);
            for (const Named& n : files) {
                bool any = false;
                for (const std::string& c : n.candidates) any = any || osbn::pak::exists(c);
                EXPECT_TRUE(any) << n.what << ": " << n.candidates.front();
            }

            // The next pass writes the settings back; the file stays a valid object in its order.
            host.state._initial_boot = false;
            load_hunter_json(host);
            ASSERT_EQ(host.writes.size(), 1u);
            ASSERT_TRUE(host.writer.flush());
            json back;
            ASSERT_NO_THROW(back = read_settings(user_path));
            ASSERT_TRUE(back.is_object());
            std::vector<std::string> kept;
            for (const std::string& k : keys_of(boot))
                if (back.contains(k)) kept.push_back(k);
            const std::vector<std::string> back_keys = keys_of(back);
            ASSERT_GE(back_keys.size(), kept.size());
            EXPECT_EQ(kept, std::vector<std::string>(back_keys.begin(), back_keys.begin() + static_cast<long>(kept.size())))
                << "the bootstrap's keys keep their order";
            EXPECT_EQ(kept.size(), boot.size()) << "nothing the bootstrap wrote is stale";
        }
    }
}

}  // namespace

TEST(DemoDefinitions, EveryFormLoadsFromThePlainTree) { run_all(false); }

TEST(DemoDefinitions, EveryFormLoadsFromTheBuildsPacks) { run_all(true); }
