// The demo asset generator: its tree holds every file the loaders name, with the fields they
// read, and it is written the same way every time.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <functional>
#include <set>

#include "app/json_io.h"
#include "support/test_support.h"
#include "tools/demo_assets/demo_assets.h"

namespace {

using osbn::json;

struct Form {
    std::string id, form;
};
const std::vector<Form> FORMS = {{"dunmarch", ""}, {"tismore", ""}, {"quillet", ""}, {"nomvek", ""},
                                 {"korvel", "egg"}, {"korvel", "form_1"}, {"korvel", "form_3"}};

// The layer names of the layer table: an effect's `layer` must be one of them.
const std::set<std::string> LAYERS = {
    "shadows", "cape", "dress", "dress2", "dress3", "dress4", "breathing", "feet", "head", "backhair", "hair", "eyebrow", "eyes",
    "lips_warp", "ears", "red_glow", "glow_blade", "flame_blade", "blade_lightning", "nose_warp", "axe_sway", "mace_sway",
    "shield_sway", "pendant_sway", "arm_l", "arm_r", "spell_fragment", "hand_squeeze", "fur_wind", "thorax_fur_wind",
    "abdomen_fur_wind", "head_fur_wind", "banner_base", "user_banner", "user_banner_inner", "badge_inner", "badge_base",
    "proboscis", "antenna_base_l_glue", "antenna_base_r_glue", "antenna_tip_l_glue", "antenna_tip_r_glue",
    "antenna_base_l_2_glue", "antenna_base_r_2_glue", "glitter", "sleep_z", "bloom", "petals", "eyebrow_poly", "hand", "flower",
    "mage_glow", "mage_glow_poly", "glow_cape", "upper_abdomen", "lower_abdomen", "antenna_base_l", "antenna_base_r",
    "antenna_tip_l", "antenna_tip_r", "antenna_base_l_2", "antenna_base_r_2", "wing_upper_l", "wing_upper_r", "wing_lower_l",
    "wing_lower_r", "thorax_upper", "leg_top_left_1", "leg_top_left_2", "leg_top_left_3", "leg_top_right_1", "leg_top_right_2",
    "leg_top_right_3", "leg_mid_left_1", "leg_mid_left_2", "leg_mid_left_3", "leg_mid_right_1", "leg_mid_right_2",
    "leg_mid_right_3", "leg_bot_left_1", "leg_bot_left_2", "leg_bot_left_3", "leg_bot_right_1", "leg_bot_right_2",
    "leg_bot_right_3"};

class DemoAssets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new std::string((osbn::test::fresh_dir("demo") + "/animations").toStdString());
        report_ = new osbn::demo::Report(osbn::demo::generate(*root_, true));
    }
    static void TearDownTestSuite() {
        delete root_;
        delete report_;
    }
    static std::string char_dir(const Form& f) { return *root_ + "/" + f.id; }
    static std::string form_dir(const Form& f) { return f.form.rfind("form_", 0) == 0 ? char_dir(f) + "/" + f.form : char_dir(f); }
    static json core(const Form& f) {
        return osbn::read_json_file(form_dir(f) + "/core_" + f.id + (f.form.empty() ? "" : "_" + f.form) + ".json");
    }
    static bool exists(const std::string& path) { return QFileInfo(QString::fromStdString(path)).isFile(); }
    static std::string trim_root(std::string r) {
        while (!r.empty() && (r.front() == '/' || r.front() == '\\')) r.erase(r.begin());
        while (!r.empty() && (r.back() == '/' || r.back() == '\\')) r.pop_back();
        return r;
    }
    static std::string* root_;
    static osbn::demo::Report* report_;
};
std::string* DemoAssets::root_ = nullptr;
osbn::demo::Report* DemoAssets::report_ = nullptr;

// Walks every object outside lists (where the loader looks for parameter blocks).
void walk_objects(const json& j, const std::function<void(const json&)>& fn) {
    if (!j.is_object()) return;
    fn(j);
    if (j.contains("ui_key") && j.contains("default")) return;
    for (const auto& [k, v] : j.items()) walk_objects(v, fn);
}

TEST_F(DemoAssets, WritesWithoutErrors) {
    EXPECT_TRUE(report_->errors.empty()) << report_->errors.front();
    EXPECT_GT(report_->files.size(), 300u);
    EXPECT_EQ(report_->written, int(report_->files.size()));
}

TEST_F(DemoAssets, DefinitionsHaveTheTopLevelTheLoadersRead) {
    for (const Form& f : FORMS) {
        SCOPED_TRACE(f.id + " " + f.form);
        const json d = core(f);
        EXPECT_EQ(d["canvas"]["win_width"], 1200);
        EXPECT_EQ(d["canvas"]["win_height"], 2600);
        for (const char* k : {"width", "height", "offset_x", "offset_y"}) EXPECT_TRUE(d["display"][k].is_number()) << k;
        EXPECT_EQ(d["master_scale"]["ui_key"], "master_scale");
        EXPECT_TRUE(d["master_scale"]["default"].is_number());
        ASSERT_TRUE(d["background_colors"].is_array());
        for (const auto& bg : d["background_colors"]) EXPECT_EQ(bg["rgb"].size(), 3u);
        ASSERT_TRUE(d["effects"].is_object());
        const json& b = d["effects"]["breathing"];
        EXPECT_EQ(b["enabled"], true);
        EXPECT_EQ(b["layer"], "breathing");
        EXPECT_TRUE(b["crop"].is_object());
        EXPECT_TRUE(exists(form_dir(f) + "/" + d["layers"]["body"]["file"].get<std::string>()));
        // The body is not drawn without its breathing mask.
        EXPECT_TRUE(exists(form_dir(f) + "/" + trim_root(b["asset_root"]) + "/" + b["mask"].get<std::string>()));
        EXPECT_TRUE(exists(form_dir(f) + "/textures/plus_one.png"));
        for (const auto& [name, e] : d["effects"].items()) {
            if (!e.is_object() || !e.contains("layer")) continue;
            EXPECT_TRUE(LAYERS.count(e["layer"].get<std::string>())) << name << " layer " << e["layer"];
        }
        EXPECT_EQ(d["effects"]["ambience"]["params"]["equip_volume"]["ui_key"], "equip_volume");
    }
}

TEST_F(DemoAssets, EveryNamedFileExists) {
    for (const Form& f : FORMS) {
        SCOPED_TRACE(f.id + " " + f.form);
        const json d = core(f);
        const std::string fd = form_dir(f), cd = char_dir(f);
        for (const auto& [name, e] : d["effects"].items()) {
            SCOPED_TRACE(name);
            if (!e.is_object()) continue;
            const std::string root = trim_root(e.value("asset_root", std::string()));
            if (e.contains("texture")) { EXPECT_TRUE(exists(fd + "/" + e["texture"].get<std::string>())); }
            if (e.contains("mask")) { EXPECT_TRUE(exists(fd + "/" + root + "/" + e["mask"].get<std::string>())); }
            if (e.contains("inside_texture")) { EXPECT_TRUE(exists(fd + "/" + e["inside_texture"].get<std::string>())); }
            if (e.contains("equip_sound")) {
                ASSERT_TRUE(d["sounds"].contains(e["equip_sound"].get<std::string>()));
            }
            const json child_textures = e.value("child_textures", json::object());
            const json variants = e.value("variants", json::array());
            for (const auto& [child, tex] : child_textures.items()) {
                if (tex.is_string()) { EXPECT_TRUE(exists(fd + "/" + tex.get<std::string>())) << child; }
                else for (const auto& [target, path] : tex.items()) EXPECT_TRUE(exists(fd + "/" + path.get<std::string>())) << target;
            }
            for (const auto& v : variants) {
                if (v.value("egg_phase", 0) != 0) {
                    // Egg-phase files lie under the character folder (masks under the effect's root).
                    EXPECT_TRUE(exists(cd + "/" + v["texture"].get<std::string>()));
                    if (v.contains("inside_texture")) { EXPECT_TRUE(exists(cd + "/" + v["inside_texture"].get<std::string>())); }
                    if (v.contains("mask")) { EXPECT_TRUE(exists(cd + "/" + root + "/" + v["mask"].get<std::string>())); }
                    continue;
                }
                if (v.contains("texture")) { EXPECT_TRUE(exists(fd + "/" + v["texture"].get<std::string>())) << v["id"]; }
                const json textures = v.value("textures", json::object()), masks = v.value("masks", json::object());
                for (const auto& [t, p] : textures.items()) EXPECT_TRUE(exists(fd + "/" + p.get<std::string>()));
                for (const auto& [t, p] : masks.items()) {
                    EXPECT_TRUE(exists(fd + "/" + p.get<std::string>()));
                    EXPECT_TRUE(d["effects"].contains(t)) << "mask target " << t;
                }
                for (const char* k : {"disables", "enables"}) {
                    const json names = v.value(k, json::array());
                    for (const auto& n : names) EXPECT_TRUE(d["effects"].contains(n.get<std::string>()));
                }
                if (v.contains("equip_sound")) { EXPECT_TRUE(d["sounds"].contains(v["equip_sound"].get<std::string>())); }
            }
        }
        for (const auto& [name, file] : d["sounds"].items())
            EXPECT_TRUE(exists(*root_ + "/interface/gear_sounds/" + file.get<std::string>())) << name;
        const json gaze = d["effects"]["ambience"].value("gaze_files", json::array());
        for (const auto& g : gaze) EXPECT_TRUE(exists(cd + "/sounds/" + g.get<std::string>()));
        EXPECT_TRUE(exists(cd + "/sounds/background_sound.wav"));
        EXPECT_TRUE(exists(cd + "/visuals.json"));
        EXPECT_TRUE(exists(fd + "/masks.json"));
    }
    EXPECT_TRUE(exists(*root_ + "/nomvek/sounds/Nomvek_background.wav"));
    for (const char* s : {"bee_walking_sound.wav", "bee_wings_rubbing_sound.wav", "bee_hovering_sound.wav", "first_bloom_sound.wav"})
        EXPECT_TRUE(exists(*root_ + "/korvel/sounds/" + s)) << s;
}

TEST_F(DemoAssets, TexturesMatchTheirCropsAndMasksTheirTextures) {
    for (const Form& f : FORMS) {
        SCOPED_TRACE(f.id + " " + f.form);
        const json d = core(f);
        for (const auto& [name, e] : d["effects"].items()) {
            if (!e.is_object() || !e.contains("crop")) continue;
            SCOPED_TRACE(name);
            const json& c = e["crop"];
            const double w = c["w"], h = c["h"], x = c["x"], y = c["y"];
            EXPECT_GE(x - w / 2, 0.0);
            EXPECT_GE(y - h / 2, 0.0);
            EXPECT_LE(x + w / 2, double(c["canvas_w"]));
            EXPECT_LE(y + h / 2, double(c["canvas_h"]));
            const std::string tex = name == "breathing" ? d["layers"]["body"]["file"].get<std::string>() : e.value("texture", std::string());
            if (tex.empty()) continue;
            const QImage img(QString::fromStdString(form_dir(f) + "/" + tex));
            ASSERT_FALSE(img.isNull()) << tex;
            EXPECT_EQ(img.width(), int(w)) << tex;
            EXPECT_EQ(img.height(), int(h)) << tex;
            EXPECT_TRUE(img.hasAlphaChannel());
        }
        // The breath mask covers the body texture pixel for pixel and moves part of it.
        const json& b = d["effects"]["breathing"];
        const QImage body(QString::fromStdString(form_dir(f) + "/" + d["layers"]["body"]["file"].get<std::string>()));
        const QImage mask(QString::fromStdString(form_dir(f) + "/" + trim_root(b["asset_root"]) + "/" + b["mask"].get<std::string>()));
        ASSERT_EQ(mask.size(), body.size());
        int lo = 255, hi = 0;
        for (int yy = 0; yy < mask.height(); yy += 4)
            for (int xx = 0; xx < mask.width(); xx += 4) {
                lo = std::min(lo, qRed(mask.pixel(xx, yy)));
                hi = std::max(hi, qRed(mask.pixel(xx, yy)));
            }
        EXPECT_EQ(lo, 0);
        EXPECT_GT(hi, 200);
    }
}

TEST_F(DemoAssets, ParameterBlocksAreUsableSliders) {
    for (const Form& f : FORMS) {
        SCOPED_TRACE(f.id + " " + f.form);
        int blocks = 0, gated = 0, milestones = 0;
        walk_objects(core(f), [&](const json& o) {
            if (!(o.contains("ui_key") && o.contains("default"))) return;
            ++blocks;
            SCOPED_TRACE(o["ui_key"].get<std::string>());
            ASSERT_TRUE(o["default"].is_number());
            ASSERT_TRUE(o["min"].is_number());
            ASSERT_TRUE(o["max"].is_number());
            EXPECT_LE(o["min"].get<double>(), o["default"].get<double>());
            EXPECT_LE(o["default"].get<double>(), o["max"].get<double>());
            if (o.contains("level")) ++gated;
            if (o.contains("level_max")) {
                ++milestones;
                for (const auto& m : o["level_max"]) EXPECT_TRUE(m["level"].is_number_integer() && m["max"].is_number());
            }
        });
        EXPECT_GT(blocks, 10);
        EXPECT_GT(gated, 0);
        EXPECT_GT(milestones, 0);
    }
}

TEST_F(DemoAssets, DefinitionsExerciseTheLoadoutRules) {
    for (const Form& f : FORMS) {
        SCOPED_TRACE(f.id + " " + f.form);
        const json d = core(f);
        const json& fx = d["effects"];
        bool forces = false, none = false, parent = false, freeze = false, var_switch = false, var_masks = false, shadow_for = false;
        for (const auto& [name, e] : fx.items()) {
            if (!e.is_object()) continue;
            if (e.contains("forces_loadout")) {
                forces = true;
                for (const auto& [slot, choice] : e["forces_loadout"].items()) EXPECT_TRUE(choice.is_null() || fx.contains(choice.get<std::string>()));
            }
            none |= e.value("none", false);
            if (e.value("is_parent", false)) {
                parent = true;
                EXPECT_TRUE(e["child_textures"].is_object());
            }
            freeze |= e.contains("freeze_only") && e.value("-toggle", 0) == 1;
            const json variants = e.value("variants", json::array());
            for (const auto& v : variants) {
                var_switch |= v.contains("disables") && v.contains("enables");
                var_masks |= v.contains("masks");
            }
            if (e.contains("shadow_for")) {
                shadow_for = true;
                EXPECT_TRUE(fx.contains(e["shadow_for"].get<std::string>()));
            }
            if (e.value("layer", std::string()) == "spell_fragment") {
                ASSERT_TRUE(e.contains("links_to_rune"));
                EXPECT_TRUE(fx.contains(e["links_to_rune"].get<std::string>()));
            }
        }
        EXPECT_TRUE(forces);
        EXPECT_TRUE(none);
        if (f.form != "egg") { EXPECT_TRUE(parent); }
        EXPECT_TRUE(freeze);
        EXPECT_TRUE(var_switch);
        EXPECT_TRUE(var_masks);
        EXPECT_TRUE(shadow_for);
        EXPECT_TRUE(fx["badge_base"]["item_levels"].is_object());
        EXPECT_TRUE(fx["banner_base"]["item_levels"].is_object());
        for (const char* n : {"badge_inner", "user_banner", "user_banner_inner", "spell_fragment", "body_shadow"}) EXPECT_TRUE(fx.contains(n)) << n;
    }
    const json egg = core({"korvel", "egg"});
    ASSERT_EQ(egg["egg_phases"].size(), 4u);
    EXPECT_TRUE(egg["effects"]["breathing"]["variants"][0].contains("inside_texture"));
    const json f1 = core({"korvel", "form_1"});
    EXPECT_TRUE(f1["effects"]["wing_upper_l"]["params"].contains("lift_scale_amt"));
    EXPECT_TRUE(f1["effects"].contains("antenna_base_l_glue"));
    const json dm = core({"dunmarch", ""});
    EXPECT_TRUE(dm["effects"]["cape"].is_object());
}

TEST_F(DemoAssets, SeedsNameWhatTheDefinitionsHold) {
    for (const char* id : {"dunmarch", "tismore", "quillet", "nomvek", "korvel"}) {
        SCOPED_TRACE(id);
        const json seed = osbn::read_json_file(*root_ + "/_defaults/" + id + "_settings.json");
        // Every form's definition that has the slot knows the seed's choice.
        std::vector<json> defs;
        for (const Form& f : FORMS)
            if (f.id == id) defs.push_back(core(f));
        for (const auto& [slot, choice] : seed["loadout"].items()) {
            bool known = false;
            for (const auto& d : defs) known |= d["effects"].contains(choice.get<std::string>());
            EXPECT_TRUE(known) << slot;
        }
        for (const auto& [key, v] : seed.items()) {
            if (key.rfind("__toggle_", 0) != 0) continue;
            bool switchable = false;
            for (const auto& d : defs)
                if (d["effects"].contains(key.substr(9))) switchable |= d["effects"][key.substr(9)].value("-toggle", 0) == 1;
            EXPECT_TRUE(switchable) << key;
        }
        for (const char* pick : {"frame", "content"}) {
            EXPECT_TRUE(exists(*root_ + "/" + id + "/textures/" + seed["badge"][pick].get<std::string>()) ||
                        exists(*root_ + "/" + id + "/form_1/textures/" + seed["badge"][pick].get<std::string>()));
        }
        EXPECT_TRUE(seed["banner"].is_object());
        EXPECT_TRUE(seed["variants"].is_object());
    }
}

TEST_F(DemoAssets, VisualsAndMaskFiles) {
    for (const char* id : {"dunmarch", "tismore", "quillet", "nomvek", "korvel"}) {
        SCOPED_TRACE(id);
        const json v = osbn::read_json_file(*root_ + "/" + id + "/visuals.json");
        ASSERT_TRUE(v["templates"].is_object());
        bool templated = false, persistent = false, painter = false;
        for (const auto& [name, a] : v["assets"].items()) {
            if (a.contains("template")) {
                templated = true;
                EXPECT_TRUE(v["templates"].contains(a["template"].get<std::string>()));
            }
            persistent |= a.value("is_persistent", false) && a.contains("module");
            if (a.contains("image")) {
                painter = true;
                EXPECT_TRUE(exists(*root_ + "/" + a["image"].get<std::string>()));
            }
        }
        EXPECT_TRUE(templated && persistent && painter);
    }
    for (const Form& f : FORMS) {
        const json m = osbn::read_json_file(form_dir(f) + "/masks.json");
        ASSERT_FALSE(m.empty());
        for (const auto& [name, entry] : m.items()) {
            EXPECT_EQ(entry["canvas_w"], core(f)["effects"]["breathing"]["crop"]["canvas_w"]);
            for (const auto& poly : entry["polygons"]) EXPECT_GE(poly.size(), 3u) << name;
        }
    }
}

TEST_F(DemoAssets, InterfaceArtAndSounds) {
    for (const char* png : {"ostrebane_logo.png", "stats_panel_hero.png", "stats_panel_beast.png", "hero.png", "origins.png", "codex.png", "beast.png"})
        EXPECT_FALSE(QImage(QString::fromStdString(*root_ + "/interface/" + png)).isNull()) << png;
    // The logo is shown 150 px wide at the label's 150 x 58.
    const QImage logo(QString::fromStdString(*root_ + "/interface/ostrebane_logo.png"));
    EXPECT_NEAR(double(logo.height()) / logo.width(), 58.0 / 150.0, 0.01);
    QImageReader ico(QString::fromStdString(*root_ + "/interface/ostrebane.ico"));
    QFile icof(QString::fromStdString(*root_ + "/interface/ostrebane.ico"));
    ASSERT_TRUE(icof.open(QIODevice::ReadOnly));
    const QByteArray head = icof.read(6);
    EXPECT_EQ(head, QByteArray("\0\0\1\0\5\0", 6));
    int wavs = 0;
    QDirIterator it(QString::fromStdString(*root_), {"*.wav"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        ASSERT_GT(b.size(), 1000) << f.fileName().toStdString();
        EXPECT_EQ(b.left(4), "RIFF");
        EXPECT_EQ(b.mid(8, 4), "WAVE");
        EXPECT_EQ(quint8(b[20]), 1);   // PCM
        EXPECT_EQ(quint8(b[34]), 16);  // bits
        ++wavs;
    }
    EXPECT_GE(wavs, 20);
}

TEST_F(DemoAssets, SecondRunChangesNothingAndPrunesStrays) {
    const QString stray = QString::fromStdString(*root_ + "/dunmarch/stale.png");
    QFile(stray).open(QIODevice::WriteOnly);
    const osbn::demo::Report again = osbn::demo::generate(*root_, true);
    EXPECT_TRUE(again.errors.empty());
    EXPECT_EQ(again.written, 0);
    EXPECT_EQ(again.unchanged, int(report_->files.size()));
    EXPECT_EQ(again.removed, 1);
    EXPECT_FALSE(QFile::exists(stray));
}

TEST(DemoAssetsPrune, RefusesAFolderNotNamedAnimations) {
    const QString dir = osbn::test::fresh_dir("notassets");
    QFile keep(dir + "/keep.txt");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    const osbn::demo::Report r = osbn::demo::generate(dir.toStdString(), true);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("prune refused"), std::string::npos);
    EXPECT_TRUE(QFile::exists(dir + "/keep.txt"));
}

TEST_F(DemoAssets, PicturesForPeopleToLookAt) {
    for (const Form& f : FORMS) {
        const std::string tag = f.id + (f.form.empty() ? "" : "_" + f.form);
        const json d = core(f);
        const QImage body(QString::fromStdString(form_dir(f) + "/" + d["layers"]["body"]["file"].get<std::string>()));
        ASSERT_FALSE(body.isNull());
        osbn::test::save_artifact(body, QString::fromStdString("demo_body_" + tag + ".png"));
        const QImage figure = osbn::demo::compose_preview(*root_, f.id, f.form, QColor(70, 90, 110));
        // The composed figure covers a good part of the canvas: the layers line up into one character.
        int covered = 0;
        const QImage bare = osbn::demo::compose_preview(*root_, f.id, f.form);
        for (int y = 0; y < bare.height(); y += 8)
            for (int x = 0; x < bare.width(); x += 8) covered += qAlpha(bare.pixel(x, y)) > 0;
        EXPECT_GT(covered, (bare.width() / 8) * (bare.height() / 8) / 6) << tag;
        osbn::test::save_artifact(figure, QString::fromStdString("demo_figure_" + tag + ".png"));
    }
}

}  // namespace
