// The chrome of move mode on a plain host widget: the mode switch with its debounce, the chrome
// for each mode and tab, tab restyling and icon buttons, and the stats panel's content.
#include <gtest/gtest.h>

#include "desk_fixture.h"

#include "base/json_io.h"
#include "assets/pak_fixture.h"
#include "overlay/chrome_styles.h"
#include "overlay/overlay_ui.h"
#include "window_doubles.h"

#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>

using namespace osbn;
using overlay::OverlayUI;

namespace {

struct ChromeRig : test::DeskRig {
    std::unique_ptr<OverlayUI> ui;
    test::TestLorePanel* yellow;
    test::TestLorePanel* orange;
    overlay::StatsPlayerState state;
    json cfg = json::object();
    ChromeRig() {
        yellow = new test::TestLorePanel(host.get());
        orange = new test::TestLorePanel(host.get());
        desk->yellow_glass = yellow;
        desk->orange_glass = orange;
        ui = std::make_unique<OverlayUI>(*desk);
        ui->player_state = [this] { return state; };
        ui->hunter_cfg = [this]() -> const json& { return cfg; };
        state.active_char_id = "dunmarch";
        host->show();
    }
};

class Chrome : public ::testing::Test {
protected:
    QString root;
    void SetUp() override {
        root = test::fresh_dir("root");
        test::init_reader(root, {}, test::TEST_PASS, true);
    }
    void icon(const QString& name, QColor c) {
        test::write_bytes(root + "/animations/interface/" + name, test::png_bytes(10, 10, c));
    }
};

TEST_F(Chrome, GreyscaleFollowsTheWeightsAndKeepsAlpha) {
    struct Case {
        QColor in;
        int grey;
    };
    for (const Case& c : std::vector<Case>{{QColor(255, 255, 255), 255}, {QColor(128, 128, 128), 127}, {QColor(1, 1, 1), 0},
                                           {QColor(255, 0, 0), 76}, {QColor(0, 255, 0), 149}, {QColor(0, 0, 255), 29},
                                           {QColor(255, 0, 0, 100), 76}}) {
        QImage img(2, 1, QImage::Format_ARGB32);
        img.fill(c.in);
        const QImage out = overlay::_to_greyscale(QPixmap::fromImage(img)).toImage().convertToFormat(QImage::Format_ARGB32);
        const QRgb p = out.pixel(1, 0);
        EXPECT_EQ(qRed(p), c.grey) << c.in.name().toStdString();
        EXPECT_EQ(qGreen(p), c.grey);
        EXPECT_EQ(qBlue(p), c.grey);
        EXPECT_EQ(qAlpha(p), c.in.alpha());
    }
}

TEST_F(Chrome, TheModeSwitchIsDebouncedOnTheMonotonicClock) {
    ChromeRig rig;
    auto& d = *rig.desk;
    auto* popup = new QFrame(nullptr, Qt::Tool);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->show();
    d._ctx_popup = popup;
    rig.ui->toggle_mode();
    EXPECT_FALSE(d.click_through_mode);
    EXPECT_EQ(d._ctx_popup, nullptr);
    rig.fake.now = 1000.15;
    rig.ui->toggle_mode();
    EXPECT_FALSE(d.click_through_mode) << "a second toggle within 0.2 s does nothing";
    rig.fake.now = 1000.2;  // 0.2 s after the accepted one
    rig.ui->toggle_mode();
    EXPECT_TRUE(d.click_through_mode);
    // A clock far in the past of the last toggle (what a wall clock set back looks like) would
    // block; the desk's monotonic clock never goes back, so the next toggle works at once.
    rig.fake.now = 1000.5;
    rig.ui->toggle_mode();
    EXPECT_FALSE(d.click_through_mode);
}

TEST_F(Chrome, ChromeFollowsModeAndTab) {
    ChromeRig rig;
    auto& d = *rig.desk;
    auto visible = [](QWidget* w) { return w && w->isVisible(); };
    rig.ui->toggle_mode();  // move mode, hero tab
    EXPECT_TRUE(visible(d.border_frame));
    EXPECT_TRUE(d.border_frame->_premium);
    EXPECT_TRUE(visible(d.stats_panel));
    EXPECT_TRUE(visible(d.btn_done));
    EXPECT_TRUE(visible(d.btn_tab_codex));
    EXPECT_FALSE(visible(rig.yellow));
    EXPECT_EQ(rig.yellow->deactivated, 1);

    rig.ui->switch_tab("extra");
    EXPECT_EQ(d.active_tab, "extra");
    EXPECT_FALSE(d.border_frame->_premium);
    EXPECT_FALSE(visible(d.stats_panel));
    EXPECT_FALSE(visible(d.btn_done));
    EXPECT_FALSE(visible(d.btn_chars));
    EXPECT_TRUE(visible(d.btn_tab_hero));
    EXPECT_TRUE(visible(rig.yellow));
    EXPECT_EQ(rig.yellow->activated, 1);
    const auto& st = overlay::chrome_styles();
    EXPECT_EQ(d.btn_tab_hero->styleSheet(), st.tab_hero_inactive);
    EXPECT_EQ(d.btn_tab_extra->styleSheet(), st.tab_extra_active);
    EXPECT_EQ(d.btn_tab_codex->styleSheet(), st.tab_codex_inactive);

    rig.ui->switch_tab("guide");
    EXPECT_EQ(d.active_tab, "codex");
    EXPECT_TRUE(visible(rig.orange));
    EXPECT_FALSE(visible(rig.yellow));
    EXPECT_EQ(d.btn_tab_codex->styleSheet(), st.tab_codex_active);

    // Click-through: everything hidden, the panels only hidden (not deactivated).
    const int deact = rig.orange->deactivated;
    rig.fake.now += 1.0;
    rig.ui->toggle_mode();
    for (QWidget* w : {static_cast<QWidget*>(d.border_frame.data()), static_cast<QWidget*>(d.stats_panel.data()),
                       static_cast<QWidget*>(d.btn_tab_hero.data()), static_cast<QWidget*>(d.btn_done.data()),
                       static_cast<QWidget*>(rig.orange)})
        EXPECT_FALSE(visible(w));
    EXPECT_EQ(rig.orange->deactivated, deact);

    rig.ui->switch_tab("somewhere");
    EXPECT_EQ(d.active_tab, "somewhere");
    EXPECT_EQ(d.btn_tab_codex->styleSheet(), st.tab_codex_active) << "an unknown tab restyles nothing";
}

TEST_F(Chrome, TabButtonsBecomeIconButtonsPaintedInColourOrGrey) {
    icon("hero.png", QColor(255, 0, 0));
    ChromeRig rig;
    auto& d = *rig.desk;
    rig.ui->toggle_mode();
    EXPECT_TRUE(rig.ui->_hero_tab_icon_set);
    EXPECT_FALSE(rig.ui->_extra_tab_icon_set) << "no origins.png: stays a text button";
    EXPECT_EQ(d.btn_tab_hero->styleSheet(), overlay::TAB_TRANSPARENT_CSS);
    EXPECT_TRUE(d.btn_tab_hero->text().isEmpty());

    d.btn_tab_hero->setFixedSize(40, 40);
    QImage active = d.btn_tab_hero->grab().toImage();
    EXPECT_EQ(active.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(active.pixelColor(39, 39), QColor(255, 0, 0));

    rig.ui->switch_tab("extra");
    EXPECT_EQ(d.btn_tab_hero->styleSheet(), overlay::TAB_TRANSPARENT_CSS) << "a locked button keeps its style";
    EXPECT_EQ(d.btn_tab_extra->styleSheet(), overlay::chrome_styles().tab_extra_active);
    QImage inactive = d.btn_tab_hero->grab().toImage();
    EXPECT_EQ(inactive.pixelColor(1, 1), QColor(76, 76, 76)) << "grey icon, 38 x 38 at (1, 1)";
    EXPECT_EQ(inactive.pixelColor(38, 38), QColor(76, 76, 76));
    EXPECT_NE(inactive.pixelColor(0, 0), QColor(76, 76, 76));

    // A style pushed from elsewhere is replaced by the transparent one.
    d.btn_tab_hero->setStyleSheet("QPushButton { background: blue; }");
    EXPECT_EQ(d.btn_tab_hero->styleSheet(), overlay::TAB_TRANSPARENT_CSS);
}

TEST_F(Chrome, TheEggPromptIsAnchoredAtTheBoxCentre) {
    ChromeRig rig;
    auto& d = *rig.desk;
    test::TestConfigWindow config;
    d.config_window = &config;
    d.border_frame->setGeometry(10, 20, 301, 200);
    d.click_through_mode = false;
    rig.ui->_maybe_prompt_egg_decision();
    ASSERT_EQ(config.anchors.size(), 1u);
    const QPoint tl = rig.host->mapToGlobal(QPoint(10, 20));
    EXPECT_EQ(config.anchors[0], QPoint(tl.x() + 150, tl.y() + 100));
    d.click_through_mode = true;
    rig.ui->_maybe_prompt_egg_decision();
    EXPECT_EQ(config.anchors.size(), 1u);
    d.config_window = nullptr;
}

// ---- stats panel -----------------------------------------------------------------------------

TEST_F(Chrome, StatsLookupsFollowTheirTables) {
    struct Bond {
        long long bond;
        const char* tier;
    };
    for (const Bond& b : std::vector<Bond>{{9, "STRANGER"}, {10, "ACQUAINTANCE"}, {99, "SWORN"}, {199, "LEGEND"}, {200, "ETERNAL"}})
        EXPECT_EQ(OverlayUI::_bond_tier(b.bond).first, b.tier) << b.bond;
    struct Power {
        long long p;
        bool beast;
        const char* color;
    };
    for (const Power& c : std::vector<Power>{{99, true, "rgba( 80,200,120,240)"}, {100, true, "rgba( 80,170,255,245)"},
                                             {150, true, "rgba(180, 90,255,245)"}, {200, true, "rgba(255,155, 55,250)"},
                                             {199, false, "rgba(200,200,200,225)"}, {200, false, "rgba( 80,200,120,240)"},
                                             {240, false, "rgba( 80,170,255,245)"}, {260, false, "rgba(180, 90,255,245)"},
                                             {300, false, "rgba(255,155, 55,250)"}})
        EXPECT_EQ(OverlayUI::_power_color(c.p, c.beast), c.color) << c.p;
}

class StatsPanel : public Chrome {
protected:
    std::unique_ptr<ChromeRig> rig;
    void SetUp() override {
        Chrome::SetUp();
        rig = std::make_unique<ChromeRig>();
        rig->ui->toggle_mode();
        ASSERT_TRUE(rig->desk->stats_panel->isVisible());
    }
    QString body() { return rig->desk->stats_body_label->text(); }
    QStringList labels() {
        QStringList out;
        static const QRegularExpression re("letter-spacing: 2px;\">([A-Z]+)</td>");
        for (auto it = re.globalMatch(body()); it.hasNext();) out << it.next().captured(1);
        return out;
    }
};

TEST_F(StatsPanel, AHeroShowsItsFactsLevelPowerAndBond) {
    rig->cfg = json::parse(R"({"canvas": {"display_name": "dun_march", "title": "The Black Knight", "aspect": "Earth",
        "class": "Paladin", "height": "6'4\"", "power_base": 180.9, "weight_lbs": [100, 200]}, "display": {"width": {"default": 800}}})");
    rig->state.level = 60;
    rig->state.bond = 10;
    rig->ui->_update_hero_stats();
    EXPECT_EQ(labels(), (QStringList{"ASPECT", "CLASS", "HEIGHT", "WEIGHT", "LEVEL", "POWER", "BOND"}));
    EXPECT_TRUE(rig->desk->stats_name_label->text().contains(">DUN MARCH</div>"));
    EXPECT_TRUE(rig->desk->stats_title_label->text().contains("&lt; The Black Knight &gt;"));
    EXPECT_TRUE(body().contains("color: rgb(190, 110, 145); font-family: 'Trajan Pro', 'Cinzel', 'Palatino Linotype', serif; font-size: 13px;"));
    EXPECT_TRUE(body().contains(">240</td>")) << "power_base 180 + level 60";
    EXPECT_TRUE(body().contains("150<span")) << "weight halfway between 100 and 200 lbs";
    EXPECT_TRUE(body().contains("font-size: 9px;\">ACQUAINTANCE</span>"));
    EXPECT_TRUE(body().contains("color: rgb(150, 195,  95)"));
    EXPECT_FALSE(body().contains("RESOURCE"));
    EXPECT_EQ(rig->desk->stats_panel->panel_type(), "hero");
}

TEST_F(StatsPanel, TheBeeShowsFormResourceAndInItsEggPhaseTemperatureAndHeating) {
    rig->state.active_char_id = "korvel";
    rig->state.form = "egg";
    rig->state.egg_phase = 2;
    rig->state.temperature = 10;
    rig->state.heating = false;
    rig->state.resource = 7;
    rig->cfg = json::parse(R"({"canvas": {"aspect": "Life", "class": "Mage"}, "egg_phases": [{"phase": "x"}, {"phase": 2, "label": "Warming"}]})");
    rig->ui->_update_hero_stats();
    EXPECT_EQ(labels(), (QStringList{"ASPECT", "FORM", "PHASE", "TEMP", "HEATING", "BOND", "RESOURCE"}));
    EXPECT_TRUE(body().contains(">Egg</td>"));
    EXPECT_TRUE(body().contains(">Warming</td>"));
    EXPECT_TRUE(body().contains("color: rgb(195, 125, 240)"));
    EXPECT_TRUE(body().contains(">PAUSED</td>"));
    EXPECT_TRUE(body().contains(">7</td>"));
    EXPECT_FALSE(rig->desk->stats_title_label->isVisible());
    EXPECT_EQ(rig->desk->stats_panel->panel_type(), "beast");

    // Hatched: the form's label comes from the egg definition.
    test::write_bytes(root + "/animations/korvel/core_korvel_egg.json",
                      R"({"egg_phases": [{"form_on_hatch": "form_3", "label": "Ascended"}]})");
    qputenv("OSBN_ASSET_ROOT", root.toUtf8());
    rig->state.form = "form_3";
    rig->state.level = 5;
    rig->ui->_update_hero_stats();
    qunsetenv("OSBN_ASSET_ROOT");
    EXPECT_EQ(labels(), (QStringList{"ASPECT", "FORM", "LEVEL", "BOND", "RESOURCE"}));
    EXPECT_TRUE(body().contains("color: rgb(255, 155, 55); font-family") && body().contains(">Ascended</td>"));
}

TEST_F(StatsPanel, ContentIsRebuiltWhenAnyShownInputChanges) {
    rig->cfg = json::parse(R"({"canvas": {"height": "6'"}})");
    rig->ui->_update_hero_stats();
    const auto key = rig->ui->_stats_cache_key;
    ASSERT_TRUE(key);
    rig->desk->stats_body_label->setText("marker");
    rig->ui->_update_hero_stats();
    EXPECT_EQ(body(), "marker") << "nothing changed: no rebuild";
    rig->cfg["canvas"]["height"] = "7'";
    rig->ui->_update_hero_stats();
    EXPECT_TRUE(body().contains(">7'</td>")) << "the height is part of the key";
    rig->desk->stats_panel->hide();
    rig->state.level = 9;
    const auto before = rig->ui->_stats_cache_key;
    rig->ui->_update_hero_stats();
    EXPECT_EQ(rig->ui->_stats_cache_key, before) << "a hidden panel is left alone";
}

TEST_F(StatsPanel, WeightFollowsTheDisplayWidthWithHalvesToEven) {
    struct Case {
        const char* canvas;
        const char* display;
        const char* shown;  // "" for no WEIGHT row
    };
    for (const Case& c : std::vector<Case>{{R"({"weight_lbs": [100, 200]})", R"({"width": 1000})", "200"},
                                           {R"({"weight_lbs": [100, 200]})", R"({"width": 600})", "100"},
                                           {R"({"weight_lbs": [100, 200], "weight_size_px": [900, 900]})", R"({})", "100"},
                                           {R"({"weight_lbs": [100, 200, 300]})", R"({})", ""},
                                           {R"({"weight_lbs": [150, 151]})", R"({"width": 800})", "150"},
                                           {R"({"weight_lbs": [151, 152]})", R"({"width": 800})", "152"}}) {
        rig->cfg = json::object();
        rig->cfg["canvas"] = json::parse(c.canvas);
        rig->cfg["display"] = json::parse(c.display);
        rig->ui->_update_hero_stats();
        if (*c.shown) EXPECT_TRUE(body().contains(QString(">") + c.shown + "<span")) << c.canvas << " " << c.display;
        else EXPECT_FALSE(labels().contains("WEIGHT")) << c.canvas;
    }
}

}  // namespace

