// The shared animation state and its typed values.
#include <gtest/gtest.h>

#include "animations/general/anim_state.h"
#include "animations/general/anim_sync.h"

using namespace osbn::anim;

TEST(AnimState, MissingKeysGiveTheReadersDefault) {
    AnimState s;
    EXPECT_EQ(s.number("wing_lift_px"), 0.0);
    EXPECT_EQ(s.number("nectar_hover_gate", 1.0), 1.0);
    EXPECT_EQ(s.text("blade_state", "wait"), "wait");
    EXPECT_FALSE(s.flag("summon_active"));
    EXPECT_EQ(s.pair("wpiv_px_wing_upper_l", {3, 4}), (Vec2{3, 4}));
    EXPECT_FALSE(s.opt_pair("wpiv_px_wing_upper_l").has_value());
    s.set("x", AnimValue());  // an explicit none reads as absent
    EXPECT_EQ(s.number("x", 7.0), 7.0);
}

TEST(AnimState, ReadingAnotherTypeIsAnError) {
    AnimState s;
    s.set("blade_state", "charge");
    s.set("wpiv", Vec2{1.5, 2.5});
    s.set("geom", AnimMap{{"fx", 1.0}});
    EXPECT_THROW(s.number("blade_state"), AnimTypeError);
    EXPECT_THROW(s.text("wpiv"), AnimTypeError);
    EXPECT_THROW(s.pair("geom"), AnimTypeError);
    EXPECT_THROW(s.map("blade_state"), AnimTypeError);
    EXPECT_THROW(s.flag("wpiv"), AnimTypeError);
}

TEST(AnimState, TypedValuesRoundTrip) {
    AnimState s;
    s.set("n", 2);
    s.set("f", true);
    s.set("l", NumList{1, 2, 3});
    s.set("two", NumList{5, 6});
    s.set("m", AnimMap{{"fx", 10.0}, {"pivot_px", Vec2{1, 2}}, {"inner", AnimMap{{"k", "v"}}}});
    EXPECT_EQ(s.number("n"), 2.0);
    EXPECT_EQ(s.number("f"), 1.0);  // flags count as 1/0 for numeric gates
    EXPECT_TRUE(s.flag("f"));
    EXPECT_EQ(s.list("l").size(), 3u);
    EXPECT_EQ(s.pair("two"), (Vec2{5, 6}));  // a two-number list reads as a pair
    EXPECT_THROW(s.pair("l"), AnimTypeError);
    const AnimMap m = s.map("m");
    EXPECT_EQ(m.at("pivot_px").as_pair(), (Vec2{1, 2}));
    EXPECT_EQ(m.at("inner").as_map().at("k").as_text(), "v");
}

TEST(AnimState, MapValuesAreDeepCopies) {
    AnimValue a = AnimMap{{"k", 1.0}};
    AnimValue b = a;
    b.as_map()["k"] = 2.0;
    EXPECT_EQ(a.as_map().at("k").as_number(), 1.0);
    EXPECT_FALSE(a == b);
    b.as_map()["k"] = 1.0;
    EXPECT_TRUE(a == b);
}

TEST(AnimState, SharedByPointer) {
    auto shared = std::make_shared<AnimState>();
    AnimStatePtr held_by_renderer = shared;
    shared->set("breath_signed", 0.25);
    EXPECT_EQ(held_by_renderer->number("breath_signed"), 0.25);
}

TEST(SignalBoard, StartsWithItsFourSignals) {
    AnimationWhiteboard b;
    EXPECT_EQ(b.read("cape_blast").as_number(), 0.0);
    for (const char* k : {"force_inhale", "blade_charging", "blade_flash"}) EXPECT_FALSE(b.read(k).as_bool()) << k;
    EXPECT_TRUE(b.read("live_breath_phase").is_none());
    EXPECT_EQ(b.read("never", 3.0).as_number(), 3.0);
    b.write("k", 1.0);
    b.write("k", "two");
    EXPECT_EQ(b.read("k", 0.0).as_text(), "two");
    EXPECT_EQ(&board(), &board());
}
