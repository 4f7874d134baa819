// Painter-drawn spells on a QImage.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "overlay/painter_spells.h"

using namespace osbn;

namespace {
QPixmap solid(int w, int h, QColor c) {
    QPixmap p(w, h);
    p.fill(c);
    return p;
}
struct Canvas {
    QImage img{1200, 2600, QImage::Format_ARGB32_Premultiplied};
    Canvas() { img.fill(Qt::transparent); }
    QRgb at(int x, int y) const { return img.pixel(x, y); }
};
}  // namespace

TEST(PainterSpells, CentredAssetWithScale) {
    PainterSpells s;
    s.images["a"] = solid(200, 100, Qt::red);
    Canvas c;
    QPainter p(&c.img);
    EXPECT_FALSE(draw_spell_instance(p, s.refs(), "a", json::object(), 10.0, 10.0, 0, 0, 2.0));
    p.end();
    // (400, 1200, 400, 200)
    EXPECT_EQ(qAlpha(c.at(400, 1200)), 255);
    EXPECT_EQ(qAlpha(c.at(799, 1399)), 255);
    EXPECT_EQ(qAlpha(c.at(399, 1200)), 0);
    EXPECT_EQ(qAlpha(c.at(800, 1300)), 0);
    EXPECT_EQ(qAlpha(c.at(600, 1400)), 0);
}

TEST(PainterSpells, DurationEdgesAndMissingImage) {
    PainterSpells s;
    s.images["a"] = solid(10, 10, Qt::red);
    Canvas c;
    QPainter p(&c.img);
    const json rec = {{"duration", 0.6}, {"x", 0}, {"y", 0}};
    EXPECT_FALSE(draw_spell_instance(p, s.refs(), "a", rec, 10.6, 10.0, 0, 0, 1.0));
    EXPECT_TRUE(draw_spell_instance(p, s.refs(), "a", rec, 10.61, 10.0, 0, 0, 1.0));
    EXPECT_FALSE(draw_spell_instance(p, s.refs(), "a", json{{"duration", 0}}, 1e6, 0.0, 0, 0, 1.0));
    EXPECT_FALSE(draw_spell_instance(p, s.refs(), "a", json{{"duration", -1}}, 1e6, 0.0, 0, 0, 1.0));
    EXPECT_TRUE(draw_spell_instance(p, s.refs(), "missing", rec, 10.0, 10.0, 0, 0, 1.0));
    EXPECT_THROW(draw_spell_instance(p, s.refs(), "a", json{{"width", "wide"}}, 10.0, 10.0, 0, 0, 1.0), std::invalid_argument);
}

TEST(PainterSpells, PassPaintsLayersAndAgesInstances) {
    PainterSpells s;
    s.sorted_layers = {"back", "front"};
    s.assets = {{"glow", {{"is_persistent", true}, {"layer_id", "back"}, {"x", 0}, {"y", 0}}},
                {"char", {{"is_persistent", true}, {"layer_id", "char_layer"}, {"x", 100}, {"y", 0}}},
                {"burst", {{"layer_id", "front"}, {"x", 0}, {"y", 0}, {"duration", 0.6}}},
                {"lost", {{"layer_id", "nowhere"}, {"x", 200}, {"y", 0}}}};
    s.images["glow"] = solid(20, 20, Qt::blue);
    s.images["char"] = solid(20, 20, Qt::green);
    s.images["burst"] = solid(10, 10, Qt::red);
    s.images["lost"] = solid(10, 10, Qt::red);
    const double now = 1000.0;
    s.active_spells = {{"burst",
                        {{{"start_time", now - 0.2}, {"offset_x", 0}, {"offset_y", 0}, {"scale", 1}},
                         {{"start_time", now - 1.0}, {"offset_x", 50}, {"offset_y", 0}, {"scale", 1}},
                         {{"start_time", now + 5.0}, {"offset_x", 60}, {"offset_y", 0}, {"scale", 1}}}},
                       {"lost", {{{"start_time", now - 9.0}, {"offset_x", 0}, {"offset_y", 0}, {"scale", 1}}}}};
    Canvas c;
    QPainter p(&c.img);
    draw_spells_qp(p, s.refs(), now);
    p.end();
    EXPECT_EQ(c.at(5, 5), QColor(Qt::red).rgba());     // timed above persistent
    EXPECT_EQ(c.at(15, 15), QColor(Qt::blue).rgba());  // persistent underneath
    EXPECT_EQ(qAlpha(c.at(105, 5)), 0);                // char_layer never painted here
    EXPECT_EQ(qAlpha(c.at(55, 5)), 0);                 // expired, not painted
    EXPECT_EQ(qAlpha(c.at(65, 5)), 0);                 // not started
    EXPECT_EQ(qAlpha(c.at(205, 5)), 0);                // layer not listed
    ASSERT_EQ(s.active_spells["burst"].size(), 2u);    // the expired one is gone
    EXPECT_EQ(s.active_spells["burst"][1]["offset_x"], 60);
    EXPECT_EQ(s.active_spells["lost"].size(), 1u);  // never touched
}
