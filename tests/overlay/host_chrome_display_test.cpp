// The two ends of a real host's life: the chrome built at construction (tabs, lore panels, the
// drawer, the logo, stats panel and buttons), the state right after construction, and the EXIT
// APP path with its unsaved-changes prompt and the final settings flush.
//
// The lore panels, the drawer and the configuration window belong to later parts of the
// program; test windows implementing their parts stand in for them here.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "base/data_reader.h"
#include "base/debounced_writer.h"
#include "base/log.h"
#include "base/paths.h"
#include "assets/pak_build.h"
#include "assets/pak_loader.h"
#include "host_fixture.h"
#include "overlay/overlay_desk.h"
#include "window_doubles.h"

using namespace osbn;
using namespace osbn::test;
using osbn::overlay::OverlayHost;

namespace {

// A configuration window whose save writes the character's settings file.
class SavingConfig : public TestConfigWindow {
public:
    SavingConfig() {
        on_save = [] { write_json_atomic(paths::user_json_path(), json{{"saved_by", "config"}}); };
    }
};

QByteArray png(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::green);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

void write_logo(const QString& root, int w, int h) {
    QDir().mkpath(root + "/animations/interface");
    QFile f(root + "/animations/interface/ostrebane_logo.png");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png(w, h));
}

class HostChrome : public ::testing::Test {
protected:
    void SetUp() override {
        OverlayHost::quit_on_close = false;
        overlay::host_parts() = {};
        QFile::remove(QString::fromStdString(paths::user_json_path()));
        root = write_asset_tree(small_character());
        pak::init(pak::default_init_options());  // this test's plain tree, whatever ran before
        overlay::set_canvas(200, 300);
        osbn::clear_log_ring();
    }
    void TearDown() override { overlay::host_parts() = {}; }
    std::unique_ptr<OverlayHost> make(const overlay::PlayerInit& init = {}) {
        overlay::set_canvas(200, 300);
        return std::make_unique<OverlayHost>(init);
    }
    QString root;
    KindsScope kinds;
};

}  // namespace

TEST_F(HostChrome, HeroTabFollowsTheActiveCharacter) {
    QDir().mkpath(root + "/animations/korvel");
    write_json_atomic((root + "/animations/korvel/core_korvel.json").toStdString(), small_character());
    for (const char* id : {"dunmarch", "korvel"}) {
        paths::set_active_char(id);
        auto h = make();
        EXPECT_EQ(h->desk->btn_tab_hero->text(), QString::fromUtf8("✦ ") + QString(id).toUpper()) << id;
    }
    paths::set_active_char("dunmarch");
}

TEST_F(HostChrome, LorePanelsLoadTheCharacterAndTheCodexGetsThePlayersForm) {
    std::vector<TestLorePanel*> origins, codex;
    overlay::host_parts().make_origins_panel = [&](overlay::WindowHost& h) {
        origins.push_back(new TestLorePanel(h.overlay_window()));
        return origins.back();
    };
    overlay::host_parts().make_codex_panel = [&](overlay::WindowHost& h) {
        codex.push_back(new TestLorePanel(h.overlay_window()));
        return codex.back();
    };
    struct Case {
        json form;
        json codex_form;
    };
    for (const Case& c : {Case{nullptr, nullptr}, Case{"form_1", "form_1"}}) {
        overlay::PlayerInit init;
        init.form = c.form;
        init.level = 7;
        auto h = make(init);
        const std::string expect = "dunmarch|" + paths::int_char_dir() + "|7";
        EXPECT_EQ(origins.back()->loads, std::vector<std::string>{expect});
        EXPECT_EQ(codex.back()->loads, std::vector<std::string>{expect});
        EXPECT_TRUE(codex.back()->form_set);
        EXPECT_EQ(codex.back()->codex_form, c.codex_form) << c.form;
        EXPECT_TRUE(origins.back()->isHidden());
        EXPECT_TRUE(codex.back()->isHidden());
    }
}

TEST_F(HostChrome, ADrawerThatCannotBeBuiltLeavesTheOverlayRunning) {
    overlay::host_parts().make_drawer = [](overlay::WindowHost&) -> overlay::DrawerPart* {
        throw std::runtime_error("drawer art missing");
    };
    auto h = make();
    const std::string log = osbn::get_recent_log(250);
    EXPECT_EQ(count_of(log, "[Overlay] Eager drawer build skipped: drawer art missing"), 1u) << log;
    EXPECT_TRUE(h->desk->drawer_window.isNull());
    EXPECT_TRUE(h->desk->_beast_id_set.empty());
    // The buttons and timers after the drawer still exist, and the stats timer fires every 500 ms.
    EXPECT_FALSE(h->desk->btn_close.isNull());
    ASSERT_NE(h->stats_timer, nullptr);
    EXPECT_EQ(h->stats_timer->interval(), 500);
    int fired = 0;
    QObject::connect(h->stats_timer, &QTimer::timeout, [&] { ++fired; });
    // The interval is checked above; here only that it keeps firing (a loaded machine delays ticks).
    for (int waited = 0; fired < 2 && waited < 20000; waited += 50) pump_ms(50);
    EXPECT_GE(fired, 2);
}

TEST_F(HostChrome, DrawerRosterGivesTheCharacterIds) {
    struct Case {
        const char* what;
        std::set<std::string> roster;
        bool broken;
        std::set<std::string> ids;
    };
    const std::vector<Case> cases = {
        {"no roster", {}, false, {}},
        {"roster", {"korvel", "nomvek"}, false, {"korvel", "nomvek"}},
        {"roster unreadable", {"korvel", "nomvek"}, true, {}},
    };
    for (const auto& c : cases) {
        overlay::host_parts().make_drawer = [&c](overlay::WindowHost& h) -> overlay::DrawerPart* {
            auto* d = new TestDrawer(h.overlay_window());
            d->roster = c.roster;
            d->roster_broken = c.broken;
            return d;
        };
        osbn::clear_log_ring();
        auto h = make();
        EXPECT_FALSE(h->desk->drawer_window.isNull()) << c.what;  // the drawer stays
        EXPECT_TRUE(h->desk->drawer_window && h->desk->drawer_window->isHidden()) << c.what;
        EXPECT_EQ(h->desk->_beast_id_set, c.ids) << c.what;
        EXPECT_EQ(osbn::get_recent_log(250).find("Eager drawer build skipped"), std::string::npos) << c.what;
    }
}

TEST_F(HostChrome, LogoIsShownAtHalfWidthOrLeavesAnEmptyLabel) {
    struct Case {
        const char* what;
        int w, h;  // 0: no logo file
        QSize label;
    };
    for (const Case& c : {Case{"300 px wide", 300, 116, {150, 58}}, Case{"600 x 100", 600, 100, {150, 25}},
                          Case{"missing from the plain tree", 0, 0, {150, 58}}}) {
        QFile::remove(root + "/animations/interface/ostrebane_logo.png");
        if (c.w) write_logo(root, c.w, c.h);
        osbn::clear_log_ring();
        auto h = make();
        QLabel* logo = h->desk->logo_label;
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->size(), c.label) << c.what;
        EXPECT_EQ(logo->pixmap().isNull(), c.w == 0) << c.what;
        if (c.w) {
            EXPECT_EQ(logo->pixmap().size(), c.label) << c.what;
        }
        // The plain tree without the file is silent.
        EXPECT_EQ(osbn::get_recent_log(250).find("[Logo]"), std::string::npos) << c.what;
    }
}

TEST_F(HostChrome, LogoMissingFromThePacksIsReported) {
    // Pack the small character's tree (no interface pictures) and read from the pack only.
    const QString packs = fresh_dir("packs");
    pak::build::Options opt;
    opt.iterations = 1000;
    opt.split = true;
    pak::build::build_packs((root + "/animations").toStdString(), packs.toStdString(), "test-pass", opt);
    pak::InitOptions o;
    o.asset_root = root.toStdString();
    o.pack_dirs = {packs.toStdString()};
    o.passphrase = std::string("test-pass");
    pak::init(o);
    ASSERT_TRUE(pak::PAK_MODE());
    osbn::clear_log_ring();
    auto h = make();
    EXPECT_EQ(h->layer_renderers.names(), (std::vector<std::string>{"shadows", "cape", "breathing", "backhair"}));
    EXPECT_EQ(count_of(osbn::get_recent_log(250), "[Logo] Failed to load ostrebane_logo.png: "), 1u);
    EXPECT_EQ(h->desk->logo_label->size(), QSize(150, 58));
    EXPECT_TRUE(h->desk->logo_label->pixmap().isNull());
}

TEST_F(HostChrome, StateRightAfterConstruction) {
    auto h = make();
    h->show();
    ASSERT_TRUE(pump_until([&] { return h->isValid(); }));
    overlay::OverlayDesk& d = *h->desk;
    // No chrome widget shows; the stats panel has its fixed size.
    const std::vector<std::pair<const char*, QWidget*>> chrome = {
        {"border_frame", d.border_frame}, {"btn_tab_hero", d.btn_tab_hero}, {"btn_tab_extra", d.btn_tab_extra},
        {"btn_tab_codex", d.btn_tab_codex}, {"stats_panel", d.stats_panel}, {"logo_label", d.logo_label},
        {"btn_chars", d.btn_chars}, {"btn_config", d.btn_config}, {"btn_done", d.btn_done}, {"btn_close", d.btn_close}};
    for (const auto& [name, w] : chrome) {
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(w->isVisible()) << name;
    }
    EXPECT_EQ(d.stats_panel->size(), QSize(200, 197));
    EXPECT_EQ(d.btn_tab_extra->text(), QString::fromUtf8("★ ORIGINS"));
    EXPECT_EQ(d.btn_tab_codex->text(), QString::fromUtf8("✿ CODEX"));
    EXPECT_EQ(d.btn_chars->text(), QString::fromUtf8("⚔ COMPANIONS"));
    EXPECT_EQ(d.btn_config->text(), QString::fromUtf8("✦ CONFIG"));
    EXPECT_EQ(d.btn_done->text(), QString::fromUtf8("(F10)  LOCK UI"));
    EXPECT_EQ(d.btn_close->text(), QString::fromUtf8("✖ EXIT APP"));

    // Timers and pacing.
    ASSERT_TRUE(h->pacer);
    EXPECT_EQ(h->pacer->target_fps(), 90.0);
    EXPECT_DOUBLE_EQ(h->pacer->frame_period(), 1.0 / 90.0);
    EXPECT_EQ(h->timer->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(h->timer->parent(), nullptr);
    ASSERT_NE(d._topmost_timer, nullptr);
    EXPECT_TRUE(d._topmost_timer->isActive());
    EXPECT_EQ(d._topmost_timer->interval(), 1000);
    EXPECT_TRUE(h->stats_timer->isActive());
    ASSERT_NE(d.snap_timer, nullptr);
    EXPECT_FALSE(d.snap_timer->isActive());
    // Docking and the initialisation guard.
    EXPECT_TRUE(d._init_complete);
    for (bool flag : {d._config_detached, d._drawer_detached, d._config_active, d._drawer_active,
                      d._auto_moving_config, d._auto_moving_drawer})
        EXPECT_FALSE(flag);
}

TEST_F(HostChrome, ExitAppWithoutStagedChangesClosesAtOnce) {
    struct Case {
        const char* what;
        bool config_window, staged;
    };
    for (const Case& c : {Case{"no configuration window", false, false}, Case{"APPLY disabled", true, false}}) {
        auto h = make();
        h->show();
        ASSERT_TRUE(pump_until([&] { return h->isValid(); }));
        SavingConfig cw;
        cw.staged = c.staged;
        if (c.config_window) {
            h->desk->config_window = &cw;
            cw.show();
        }
        osbn::clear_log_ring();
        h->desk->btn_close->click();
        EXPECT_EQ(cw.asked, 0) << c.what;
        EXPECT_FALSE(h->isVisible()) << c.what;
        EXPECT_TRUE(h->reader->isFinished()) << c.what;
        EXPECT_NE(osbn::get_recent_log().find("[Overlay] Stopping loops cleanly..."), std::string::npos) << c.what;
        h->desk->config_window = nullptr;
    }
}

TEST_F(HostChrome, ExitAppWithStagedChangesFollowsTheAnswer) {
    struct Case {
        const char* what;
        std::function<int()> answer;  // null: the card cannot be shown
        bool closes, saved;
        const char* line;  // expected log line, or nullptr for none
    };
    const std::vector<Case> cases = {
        {"SAVE & CLOSE", [] { return 1; }, true, true, "[Overlay] Stopping loops cleanly..."},
        {"DISCARD", [] { return 2; }, true, false, "[Overlay] Stopping loops cleanly..."},
        {"CANCEL", [] { return 0; }, false, false, nullptr},
        {"dismissed", [] { return -1; }, false, false, nullptr},
        {"dialog fails", nullptr, true, false, "[Config] Unsaved-changes prompt failed (non-fatal): no card art"},
    };
    for (const auto& c : cases) {
        QFile::remove(QString::fromStdString(paths::user_json_path()));
        auto h = make();
        h->show();
        ASSERT_TRUE(pump_until([&] { return h->isValid(); }));
        SavingConfig cw;
        cw.answer = c.answer;
        h->desk->config_window = &cw;
        cw.show();
        osbn::clear_log_ring();
        h->force_close();
        EXPECT_EQ(!h->isVisible(), c.closes) << c.what;
        if (!c.closes) {
            EXPECT_TRUE(cw.isVisible()) << c.what;  // the configuration window stays open
        }
        EXPECT_EQ(h->reader->isFinished(), c.closes) << c.what;
        EXPECT_EQ(cw.saves, c.saved ? 1 : 0) << c.what;
        EXPECT_EQ(QFile::exists(QString::fromStdString(paths::user_json_path())), c.saved) << c.what;
        EXPECT_EQ(cw.asked, 1) << c.what;  // the configuration window's own card asked
        const std::string log = osbn::get_recent_log(250);
        if (c.line)
            EXPECT_NE(log.find(c.line), std::string::npos) << c.what << "\n" << log;
        else
            EXPECT_EQ(log, "") << c.what;
        h->desk->config_window = nullptr;
    }
}

TEST_F(HostChrome, ASettingsChangeRightBeforeExitReachesTheDisk) {
    auto h = make();
    h->show();
    ASSERT_TRUE(pump_until([&] { return h->isValid(); }));
    h->_schedule_settings_write(paths::user_json_path(), json{{"master_scale", 0.6}, {"z", 1}, {"a", 2}});
    ASSERT_NE(h->settings_writer->timer(), nullptr);
    EXPECT_TRUE(h->settings_writer->timer()->isActive());  // still within the debounce time
    h->desk->btn_close->click();
    EXPECT_FALSE(h->isVisible());
    EXPECT_FALSE(h->settings_writer->timer()->isActive());
    const json on_disk = read_json_file(paths::user_json_path());
    EXPECT_EQ(on_disk.dump(), R"({"master_scale":0.6,"z":1,"a":2})");
}

TEST_F(HostChrome, TheHostReachesItsWindowsThroughTheirParts) {
    TestLorePanel* origins = nullptr;
    TestLorePanel* codex = nullptr;
    TestDrawer* drawer = nullptr;
    TestConfigWindow* config = nullptr;
    std::vector<overlay::WindowHost*> handed;
    overlay::HostParts& parts = overlay::host_parts();
    parts.make_origins_panel = [&](overlay::WindowHost& w) {
        handed.push_back(&w);
        return origins = new TestLorePanel(w.overlay_window());
    };
    parts.make_codex_panel = [&](overlay::WindowHost& w) {
        handed.push_back(&w);
        return codex = new TestLorePanel(w.overlay_window());
    };
    parts.make_drawer = [&](overlay::WindowHost& w) {
        handed.push_back(&w);
        drawer = new TestDrawer(w.overlay_window());
        drawer->roster = {"korvel"};
        return drawer;
    };
    parts.make_config_window = [&](overlay::WindowHost& w) {
        handed.push_back(&w);
        return config = new TestConfigWindow(w.overlay_window());
    };
    auto h = make();
    h->show();
    ASSERT_TRUE(pump_until([&] { return h->isValid(); }));
    // The configuration window is built hidden shortly after the GL surface exists.
    ASSERT_TRUE(pump_until([&] { return config != nullptr; }, 30000));
    EXPECT_FALSE(config->isVisible());
    ASSERT_EQ(handed.size(), 4u);
    for (overlay::WindowHost* w : handed) EXPECT_EQ(w, &h->window_host());
    EXPECT_EQ(h->window_host().overlay_window(), h.get());
    EXPECT_EQ(h->window_host().config_window(), config);
    EXPECT_EQ(h->desk->_beast_id_set, (std::set<std::string>{"korvel"}));

    // Move mode on the hero tab deactivates both panels; each tab activates its own panel.
    h->toggle_mode();
    EXPECT_EQ(origins->calls.back(), "deactivate");
    EXPECT_EQ(codex->calls.back(), "deactivate");
    h->switch_tab("extra");
    EXPECT_EQ(origins->calls.back(), "activate");
    EXPECT_TRUE(origins->isVisible());
    EXPECT_EQ(codex->calls.back(), "deactivate");
    h->switch_tab("codex");
    EXPECT_EQ(codex->calls.back(), "activate");
    EXPECT_EQ(origins->calls.back(), "deactivate");
    EXPECT_FALSE(origins->isVisible());

    // Entering move mode offered the egg decision, anchored at the box's centre.
    ASSERT_TRUE(pump_until([&] { return !config->anchors.empty(); }, 30000));
    const QRect box = h->desk->border_frame->geometry();
    const QPoint tl = h->mapToGlobal(box.topLeft());
    ASSERT_TRUE(config->anchors[0].has_value());
    EXPECT_EQ(*config->anchors[0], QPoint(tl.x() + box.width() / 2, tl.y() + box.height() / 2));

    // A window asks the host to show the drawer: it docks on the right of the box.
    h->window_host().toggle_drawer();
    EXPECT_TRUE(drawer->isVisible());
    ASSERT_FALSE(drawer->sides.isEmpty());
    EXPECT_EQ(drawer->sides.last(), "right");

    // The unsaved-changes question is the configuration window's own card.
    h->desk->open_config_window_placeholder();
    ASSERT_TRUE(config->isVisible());
    config->staged = true;
    config->answer = [] { return 0; };
    EXPECT_FALSE(h->window_host()._confirm_unsaved_config());
    EXPECT_EQ(config->asked, 1);
    config->answer = [] { return 2; };
    EXPECT_TRUE(h->window_host()._confirm_unsaved_config());
    EXPECT_EQ(config->asked, 2);
    EXPECT_EQ(config->saves, 0);
}

TEST_F(HostChrome, TheOptionSwitchesReachTheHostsModes) {
    auto h = make();
    h->show();
    ASSERT_TRUE(pump_until([&] { return h->isValid(); }));
    overlay::WindowHost& w = h->window_host();
    auto watching = [&] { return h->desk->_efficient_watcher && h->desk->_efficient_watcher->is_active(); };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool wallpaper, watching;
    };
    const std::vector<Step> steps = {
        {"wallpaper on", [&] { w.set_wallpaper_mode(true); }, true, true},
        {"efficient off", [&] { w.set_efficient_mode(false); }, true, false},
        {"efficient on", [&] { w.set_efficient_mode(true); }, true, true},
        {"wallpaper off", [&] { w.set_wallpaper_mode(false); }, false, false},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(h->desk->wallpaper_mode.value_or(false), s.wallpaper) << s.what;
        EXPECT_EQ(h->live_state.wallpaper_mode, json(s.wallpaper)) << s.what;  // the loader sees the same
        EXPECT_EQ(watching(), s.watching) << s.what;
    }
}
