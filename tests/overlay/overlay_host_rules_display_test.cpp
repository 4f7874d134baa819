// The host's rules, each checked on a real host: layer selection, renderer links, master scale
// and canvas size, scale transitions, the boot fade-in, live data files and brain-state spells,
// and the shutdown prompt.
#include <gtest/gtest.h>

#include <QPropertyAnimation>
#include <QTimer>

#include "base/log.h"
#include "base/paths.h"
#include "host_fixture.h"
#include "overlay/overlay_desk.h"
#include "window_doubles.h"

using namespace osbn;
using namespace osbn::test;
using osbn::overlay::OverlayHost;

namespace {

struct RecordingKinds {
    std::vector<overlay::RendererKind> kinds = recording_kinds();
    RecordingKinds() { overlay::set_renderer_kinds_for_test(&kinds); }
    ~RecordingKinds() { overlay::set_renderer_kinds_for_test(nullptr); }
};

class HostRules : public ::testing::Test {
protected:
    void SetUp() override {
        OverlayHost::quit_on_close = false;
        overlay::set_canvas(200, 300);
        osbn::clear_log_ring();
    }
    std::unique_ptr<OverlayHost> make(const json& core, const json& visuals = nullptr) {
        write_asset_tree(core, visuals);
        overlay::set_canvas(200, 300);
        auto h = std::make_unique<OverlayHost>();
        pump_until([&] { return h->isValid(); });
        return h;
    }
    static RecordingRenderer* rec(OverlayHost& h, const char* name) {
        return dynamic_cast<RecordingRenderer*>(h.layer_renderers.get(name));
    }
    RecordingKinds kinds;
};

json with_effects(const json& effects) {
    json c = small_character();
    c["effects"] = effects;
    return c;
}

}  // namespace

TEST_F(HostRules, LayerSelectionAtStart) {
    struct Case {
        const char* what;
        json core;
        std::vector<std::string> layers;
    };
    const std::vector<Case> cases = {
        {"no effects", with_effects(json::object()), {"shadows", "backhair"}},
        {"disabled without slot gets nothing", with_effects(json::parse(R"({"x": {"enabled": false, "layer": "head"}})")),
         {"shadows", "backhair"}},
        {"enabled adds name and layer, in table order",
         with_effects(json::parse(R"({"head": {"enabled": true}, "y": {"enabled": true, "layer": "cape"}})")),
         {"shadows", "cape", "head", "backhair"}},
        {"a loadout slot qualifies a disabled option", with_effects(json::parse(R"({"x": {"ui_slot": "weapon", "layer": "axe_sway"}})")),
         {"shadows", "backhair", "axe_sway"}},
        {"disable_effects removes names only",
         [] {
             json c = with_effects(json::parse(R"({"cape": {"enabled": true, "layer": "cape"}, "z": {"enabled": true, "layer": "head"}})"));
             c["disable_effects"] = {"cape"};
             return c;
         }(),
         {"shadows", "head", "backhair"}},
        {"a glue effect builds its fur row", with_effects(json::parse(R"({"antenna_tip_l_glue": {"enabled": true}, "t": {"enabled": true, "layer": "antenna_tip_l"}})")),
         {"shadows", "backhair", "antenna_tip_l_glue", "antenna_tip_l"}},
    };
    for (const auto& c : cases) {
        auto h = make(c.core);
        EXPECT_EQ(h->layer_renderers.names(), c.layers) << c.what;
        EXPECT_EQ(h->renderers.names(), c.layers) << c.what;
        for (const auto& [n, r] : h->layer_renderers.entries()) EXPECT_EQ(r->anim_state, h->anim_state) << n;
    }
    auto h = make(with_effects(json::parse(R"({"hair": {"enabled": true, "layer": "hair"}})")));
    EXPECT_NE(osbn::get_recent_log().find("[Debug2] hair enabled=True, layer=hair, ui_slot=?"), std::string::npos);
}

TEST_F(HostRules, ADefinitionWhoseEffectsIsNoObjectIsUnusableButTheOverlayStarts) {
    for (const json& effects : {json::array({1}), json(5), json("cape"), json(nullptr)}) {
        SCOPED_TRACE(effects.dump());
        osbn::clear_log_ring();
        auto h = make(with_effects(effects));
        EXPECT_EQ(h->layer_renderers.names(), (std::vector<std::string>{"shadows", "backhair"}));
        const std::string log = osbn::get_recent_log();
        EXPECT_EQ(count_of(log, "[Overlay] Core definition unusable: 'effects' is " + std::string(effects.type_name()) +
                                    ", not an object"),
                  1u)
            << log;
        // The definition loads no further, and the overlay goes on drawing.
        h->load_hunter_json();
        h->show();
        pump_ms(100);
        EXPECT_TRUE(h->isVisible());
    }
}

TEST_F(HostRules, AnUnreadableFormCacheIsKeptAsideBeforeTheHostRewritesIt) {
    const QString path = QString::fromStdString(paths::form_cache_path());
    const QByteArray old = R"({"korvel": "form_3", "quillet": "egg", )";
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path + ".corrupt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(old);
    }
    auto h = make(small_character());
    QFile aside(path + ".corrupt");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << "the other characters' forms are kept";
    EXPECT_EQ(aside.readAll(), old);
    EXPECT_TRUE(read_json_file(path.toStdString()).is_object()) << "the host's own save went ahead";
    QFile::remove(path);
    QFile::remove(path + ".corrupt");
}

TEST_F(HostRules, RendererLinks) {
    const json effects = json::parse(R"({
        "head": {"enabled": true}, "eyes": {"enabled": true}, "hair": {"enabled": true},
        "arm_l": {"enabled": true}, "arm_r": {"enabled": true}, "hand": {"enabled": true}, "flower": {"enabled": true},
        "axe_sway": {"enabled": true}, "mace_sway": {"enabled": true}, "mage_glow": {"enabled": true},
        "breathing": {"enabled": true}, "head_fur_wind": {"enabled": true}, "thorax_fur_wind": {"enabled": true},
        "cape": {"enabled": true}, "dress": {"enabled": true, "layer": "dress"},
        "glow_cape": {"enabled": true, "layer": "glow_cape", "cape_name": "dress"},
        "antenna_base_l": {"enabled": true}, "antenna_tip_l": {"enabled": true}, "antenna_base_l_2": {"enabled": true},
        "upper_abdomen": {"enabled": true}, "lower_abdomen": {"enabled": true}, "banner_base": {"enabled": true}
    })");
    auto h = make(with_effects(effects));
    auto* head = h->layer_renderers.get("head");
    EXPECT_EQ(rec(*h, "eyes")->links["head"], head);
    EXPECT_EQ(rec(*h, "hair")->links["head"], head);
    EXPECT_EQ(rec(*h, "antenna_tip_l")->links["head"], head);
    EXPECT_EQ(rec(*h, "antenna_tip_l")->links["parent_antenna"], h->layer_renderers.get("antenna_base_l"));
    EXPECT_EQ(rec(*h, "antenna_base_l_2")->links["clone_source"], h->layer_renderers.get("antenna_base_l"));
    for (const char* n : {"axe_sway", "mace_sway", "flower", "mage_glow"}) {
        auto* r = rec(*h, n);
        EXPECT_EQ(r->arms.size(), 3u) << n;
        EXPECT_EQ(r->arms["hand"], h->layer_renderers.get("hand")) << n;
        EXPECT_EQ(r->arms["arm_l"], h->layer_renderers.get("arm_l")) << n;
    }
    EXPECT_EQ(rec(*h, "hand")->arms.size(), 2u);
    EXPECT_EQ(rec(*h, "axe_sway")->live, rec(*h, "mace_sway")->live);  // one shared prop table
    EXPECT_EQ(rec(*h, "hand")->effect_live, rec(*h, "flower")->effect_live);
    EXPECT_EQ(rec(*h, "head_fur_wind")->links["breathing"], head);
    EXPECT_EQ(rec(*h, "thorax_fur_wind")->links["breathing"], h->layer_renderers.get("breathing"));
    EXPECT_EQ(rec(*h, "lower_abdomen")->links["parent_abdomen"], h->layer_renderers.get("upper_abdomen"));
    EXPECT_EQ(rec(*h, "banner_base")->links["breathing"], h->layer_renderers.get("upper_abdomen"));
    EXPECT_EQ(rec(*h, "banner_base")->links["parent_abdomen"], h->layer_renderers.get("upper_abdomen"));
    for (const auto& [n, r] : h->layer_renderers.entries())
        EXPECT_EQ(dynamic_cast<RecordingRenderer*>(r.get())->registry, &h->layer_renderers) << n;
    // The glow cape rides the cape its effect names once the character's configuration is loaded
    // (at the wiring the configuration is still empty and the first cape was taken).
    EXPECT_EQ(rec(*h, "glow_cape")->links["cape"], h->layer_renderers.get("dress"));
    // A second run keeps the same shared tables.
    auto table = rec(*h, "axe_sway")->live;
    (*table)["axe"] = anim::AnimMap{{"fx", 1.0}};
    h->_wire_renderer_dependencies();
    EXPECT_EQ(rec(*h, "mace_sway")->live, table);
}

TEST_F(HostRules, MasterScaleAndCanvas) {
    json core = small_character();
    core["canvas"] = {{"win_width", 1200}, {"win_height", 2600}, {"body_default_width", 500}};
    core["display"] = json::parse(R"({"width": 500, "height": 1400, "offset_x": 0, "anchor_center": true})");
    core["master_scale"] = 0.5;
    overlay::set_canvas(1200, 2600);
    write_asset_tree(core);
    OverlayHost h;
    h._initial_boot = false;
    h.load_hunter_json();
    EXPECT_DOUBLE_EQ(h.get_master_scale(), 0.5);
    EXPECT_EQ(overlay::WIN_WIDTH(), 600);
    EXPECT_EQ(overlay::WIN_HEIGHT(), 1300);
    EXPECT_NE(osbn::get_recent_log().find("[Canvas] Resize: 1200x2600 \u2192 600x1300  (scale=0.50)"), std::string::npos);
    ASSERT_TRUE(h.scaled_cfg);
    const json& d = (*h.scaled_cfg)["display"];
    EXPECT_DOUBLE_EQ(d["height"].get<double>(), 700);
    // Anchored: c = 700 + 0 + 20/2 (no wing effect) = 710; offset_y = -H/2 + c * s.
    EXPECT_DOUBLE_EQ(d["offset_y"].get<double>(), -1300 / 2.0 + 710 * 0.5);
    EXPECT_DOUBLE_EQ(d["offset_x"].get<double>(), 0.0);
    // The live configuration is never scaled in place, and every renderer holds the one copy.
    EXPECT_EQ((*h.hunter_cfg)["display"]["height"], 1400);
    for (const auto& [n, r] : h.layer_renderers.entries()) EXPECT_EQ(r->hunter_cfg(), h.scaled_cfg) << n;

    // Hysteresis: 15 px narrower changes nothing; the window keeps the canvas plus the strip.
    EXPECT_EQ(h.height(), 1332);
}

TEST_F(HostRules, AnchoredBoxWithoutOffsetXSitsOnTheCentreLine) {
    json core = small_character();
    core["display"] = json::parse(R"({"width": 100, "height": 150, "anchor_center": true})");
    auto h = make(core);
    ASSERT_NO_THROW(h->_apply_current_scale());
    EXPECT_DOUBLE_EQ((*h->scaled_cfg)["display"]["offset_x"].get<double>(), 0.0);
}

TEST_F(HostRules, ScaleTransitionTimingAndFailedApplyRestoresOpacity) {
    auto h = make(small_character());
    h->_initial_boot = false;
    h->load_hunter_json();
    h->_do_boot_fadein();
    ASSERT_TRUE(pump_until([&] { return h->_boot_fade_ramp_complete.value_or(false); }));
    QElapsedTimer clock;
    clock.start();
    h->_scale_transition();
    EXPECT_EQ(h->_scale_timers.size(), 12u);  // eleven fade-out steps and the apply step
    ASSERT_TRUE(pump_until([&] { return h->windowOpacity() < 0.01; }, 1000));  // faded out (120 ms)
    EXPECT_GE(clock.elapsed(), 100);
    // The apply step (136 ms) arms a wait of four painted frames, then a 300 ms fade-in.
    ASSERT_TRUE(pump_until([&] { return h->windowOpacity() > 0.999; }, 3000));
    EXPECT_GE(clock.elapsed(), 136 + 300);

    // A failing apply (a display width that is not a number) leaves the window visible.
    (*h->hunter_cfg)["display"]["width"] = "wide";
    h->_scale_transition();
    pump_ms(300);
    EXPECT_NEAR(h->windowOpacity(), 1.0, 1.0 / 255);
    EXPECT_EQ(h->_scale_frames_needed, 0);
}

TEST_F(HostRules, BootFadeInRunsOnceAndChainsBehindAPendingFadeIn) {
    auto h = make(small_character());
    bool prev_ran = false, hook_ran = false;
    h->_apply_startup_mode = [&] { hook_ran = true; };
    h->_scale_frames_needed = 4;
    h->_scale_fadein_callback = [&] { prev_ran = true; };
    h->_do_boot_fadein();
    EXPECT_TRUE(h->_boot_fadein_done);
    EXPECT_FALSE(h->_boot_fade_anim);  // waits for the frames
    ASSERT_TRUE(pump_until([&] { return h->_boot_fade_ramp_complete.value_or(false); }, 3000));
    EXPECT_TRUE(prev_ran);
    EXPECT_TRUE(hook_ran);
    EXPECT_FALSE(h->_suppress_scale_transition);
    const size_t lines = count_of(osbn::get_recent_log(), "Fully loaded in");
    h->_do_boot_fadein();
    EXPECT_EQ(count_of(osbn::get_recent_log(), "Fully loaded in"), lines);
}

TEST_F(HostRules, LiveDataSuppressionAndPendingReload) {
    auto h = make(small_character());
    h->_initial_boot = false;
    h->load_hunter_json();
    bool held = true;
    h->left_button_held = [&] { return held; };
    json core = small_character();
    core["display"]["width"] = 120;
    write_asset_tree(core);
    h->on_data_received({{"hunter", "{}"}});
    EXPECT_EQ((*h->hunter_cfg)["display"]["width"], 100);  // held: not now...
    EXPECT_TRUE(h->_hunter_reload_pending);
    held = false;
    ASSERT_TRUE(pump_until([&] { return (*h->hunter_cfg)["display"]["width"] == 120; }, 1000));  // ...but after release
    EXPECT_FALSE(h->_hunter_reload_pending);
    // Settings text that is not JSON is dropped from the batch.
    core["display"]["width"] = 130;
    write_asset_tree(core);
    h->on_data_received({{"hunter", "{half"}});
    EXPECT_EQ((*h->hunter_cfg)["display"]["width"], 120);
}

TEST_F(HostRules, BrainStateSpells) {
    const json visuals = json::parse(R"({
        "layers": [{"id": "fx"}, {"name": "no id"}],
        "templates": {"glow": {"shader": {"a": 1, "b": 2}, "module": "animations/spells/test_spell.py", "duration": 1.5}},
        "assets": {
            "burst": {"template": "glow", "shader": {"b": 3}, "lockout": 5.0, "transform": {"offset_y": 10}},
            "quiet": {"lockout": 1.0},
            "bad_lockout": {"module": "animations.spells.test_spell", "class_name": "TestSpellRenderer", "lockout": "soon"}
        }})");
    auto h = make(small_character(), visuals);
    EXPECT_EQ(h->sorted_layers, json::parse(R"(["fx", null])"));

    h->handle_brain_state({{"mode", "missing"}});
    EXPECT_TRUE(h->mode_cooldowns.empty());
    h->handle_brain_state({{"mode", "quiet"}});  // no module: counts for the lock-out, draws nothing
    EXPECT_TRUE(h->mode_cooldowns.count("quiet"));
    EXPECT_EQ(h->last_mode, "quiet");
    EXPECT_TRUE(h->active_fancy_spells.empty());

    h->handle_brain_state({{"mode", "burst"}});
    ASSERT_EQ(h->active_fancy_spells.size(), 1u);
    auto* spell = dynamic_cast<TestSpellRenderer*>(h->active_fancy_spells[0].renderer.get());
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(spell->last_cfg["shader"], json::parse(R"({"a": 1, "b": 3})"));
    EXPECT_DOUBLE_EQ(spell->last_duration, 1.5);
    EXPECT_NE(osbn::get_recent_log().find("[Overlay] Warning: Multiple Renderers in animations.spells.test_spell. Using TestSpellRenderer"),
              std::string::npos);
    // The unscaled configuration keeps the template's keys and the name for later rescaling.
    EXPECT_EQ(h->active_fancy_spells[0].raw_config["shader"]["a"], 1);
    EXPECT_EQ(h->active_fancy_spells[0].raw_config["name"], "burst");
    h->_apply_current_scale(true);
    EXPECT_EQ(h->active_fancy_spells[0].config["shader"]["a"], 1);
    EXPECT_EQ(spell->last_cfg["name"], "burst");

    // Lock-out: a second trigger within 5 s is ignored.
    const int starts = spell->starts;
    h->handle_brain_state({{"mode", "burst"}});
    EXPECT_EQ(spell->starts, starts);

    // Finished after three frames: released once, out of the queue; the next trigger runs it again.
    h->_initial_boot = false;
    h->load_hunter_json();
    h->_do_boot_fadein();
    ASSERT_TRUE(pump_until([&] { return h->active_fancy_spells.empty(); }, 2000));
    pump_ms(100);
    EXPECT_EQ(spell->releases, 1);
    EXPECT_EQ(count_of(osbn::get_recent_log(), "[Overlay] Instance of burst finished."), 1u);
    h->mode_cooldowns["burst"] = 0;
    h->handle_brain_state({{"mode", "burst"}});
    EXPECT_NE(osbn::get_recent_log().find("Triggered Existing Instance of: burst"), std::string::npos);
    ASSERT_EQ(h->active_fancy_spells.size(), 1u);
    ASSERT_TRUE(pump_until([&] { return spell->inits == 2; }, 1000));

    // Content written by other programs: not an object, a mode that is not text, a lock-out
    // that is not a number.
    EXPECT_NO_THROW(h->handle_brain_state(json::array({1, 2})));
    EXPECT_NO_THROW(h->handle_brain_state({{"mode", 7}}));
    EXPECT_NO_THROW(h->handle_brain_state({{"mode", "bad_lockout"}}));
    EXPECT_TRUE(h->renderers.has("bad_lockout"));
    EXPECT_NO_THROW(h->on_data_received({{"state", "[1, 2]"}}));
}

TEST_F(HostRules, IncompleteFramebufferIsNotRebuiltEveryFrame) {
    auto h = make(small_character());
    h->_initial_boot = false;
    h->load_hunter_json();
    h->_do_boot_fadein();
    h->render_quality_factor = 200;  // far beyond any renderbuffer limit
    for (int i = 0; i < 5; ++i) h->grabFramebuffer();
    EXPECT_EQ(h->_ssaa_fbo, 0u);
    EXPECT_LE(count_of(osbn::get_recent_log(), "[SSAA] FBO incomplete"), 1u);
    h->render_quality_factor = 2;
    h->grabFramebuffer();
    EXPECT_NE(h->_ssaa_fbo, 0u);
}

TEST_F(HostRules, UnsavedChangesThatCannotBeSavedKeepTheWindowsOpen) {
    auto h = make(small_character());
    auto* cw = new test::TestConfigWindow;
    cw->save_fails = true;
    h->desk->config_window = cw;
    cw->show();
    int answer = 1;
    std::string shown;
    cw->answer = [&] { return answer; };
    overlay::host_parts().show_error = [&](QWidget*, const std::string& t) { shown = t; };
    EXPECT_FALSE(h->_confirm_unsaved_config());
    EXPECT_NE(shown.find("disk full"), std::string::npos);
    cw->save_fails = false;
    EXPECT_TRUE(h->_confirm_unsaved_config());
    EXPECT_EQ(cw->saves, 1);
    answer = 0;
    EXPECT_FALSE(h->_confirm_unsaved_config());
    answer = 2;
    EXPECT_TRUE(h->_confirm_unsaved_config());
    overlay::host_parts() = {};
    delete cw;
}
