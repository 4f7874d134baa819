// The render queue's z rules and each entry type's stencil settings, as pure functions.
#include <gtest/gtest.h>

#include "overlay/render_queue.h"
#include "test_renderers.h"

using namespace osbn;
using namespace osbn::overlay;
using anim::json;

namespace {

struct Reg {
    anim::LayerRegistry reg;
    explicit Reg(std::initializer_list<const char*> names) {
        for (const char* n : names) {
            auto r = std::make_shared<test::RecordingRenderer>(anim::RendererArgs{});
            r->set_layer_name(n);
            reg.add(n, r);
        }
    }
};

std::vector<std::pair<std::string, double>> zs(const std::vector<QueueEntry>& q) {
    std::vector<std::pair<std::string, double>> out;
    for (const auto& e : q) out.emplace_back(e.name, e.z);
    return out;
}

std::vector<QueueEntry> queue(const json& effects, const anim::LayerRegistry& reg, const anim::AnimState& st = {},
                              int skip = 0) {
    auto q = build_render_queue(effects, reg, st, {}, skip);
    sort_render_queue(q);
    return q;
}

}  // namespace

TEST(RenderQueue, ZRules) {
    struct Case {
        const char* what;
        json effects;
        std::vector<std::pair<std::string, double>> expected;
    };
    Reg r({"shadows", "cape", "head", "axe_sway", "spell_fragment", "antenna_tip_r_glue", "antenna_base_r_glue",
           "antenna_tip_l_glue"});
    const std::vector<Case> cases = {
        {"first enabled effect of a layer decides", json::parse(R"({"a": {"enabled": true, "layer": "cape", "z": 20},
             "b": {"enabled": true, "layer": "cape", "z": 3}})"),
         {{"shadows", 8}, {"cape", 20}}},
        {"name stands in for a missing layer", json::parse(R"({"head": {"enabled": true, "layer": "nothing"}})"),
         {{"shadows", 8}, {"head", 15}}},
        {"z_from without offset", json::parse(R"({"x": {"z": 12}, "cape": {"enabled": true, "z_from": "x"}})"),
         {{"shadows", 8}, {"cape", 11}}},
        {"z_from with offset 2", json::parse(R"({"x": {"z": 12}, "cape": {"enabled": true, "z_from": "x", "z_offset": 2}})"),
         {{"shadows", 8}, {"cape", 14}}},
        {"z_from naming nothing keeps z", json::parse(R"({"cape": {"enabled": true, "z": 5, "z_from": "gone"}})"),
         {{"cape", 5}, {"shadows", 8}}},
        {"prop in front above 0.5", json::parse(R"({"axe_sway": {"enabled": true, "z": 10, "prop": true,
             "params": {"prop_in_front": {"default": 0.6}}}})"),
         {{"shadows", 8}, {"axe_sway", 40}}},
        {"prop in front exactly 0.5", json::parse(R"({"axe_sway": {"enabled": true, "z": 10, "prop": true,
             "params": {"prop_in_front": 0.5}}})"),
         {{"shadows", 8}, {"axe_sway", 10}}},
        {"spell fragment gives two passes", json::parse(R"({"spell_fragment": {"enabled": true, "z": 20}})"),
         {{"shadows", 8}, {"spell_fragment_behind", 9}, {"spell_fragment_front", 20}}},
        {"equal z keeps append order; weapon shadow after the caster's own entry",
         json::parse(R"({"cape": {"enabled": true, "z": 8}, "ws": {"enabled": true, "shadow_for": "cape"}})"),
         {{"shadows", 8}, {"ws", 8}, {"cape", 8}}},
        {"shadow of a compute-only source", json::parse(R"({"src": {"enabled": true, "compute_only": true, "layer": "cape"},
             "ws": {"enabled": true, "shadow_for": "src"}})"),
         {{"shadows", 8}, {"cape", 15}}},
        {"disabled source on a layer another effect draws", json::parse(R"({"src": {"enabled": false, "layer": "cape"},
             "c2": {"enabled": true, "layer": "cape", "z": 20}, "ws": {"enabled": true, "shadow_for": "src", "z": 7}})"),
         {{"ws", 7}, {"shadows", 8}, {"cape", 20}}},
    };
    for (const auto& c : cases) EXPECT_EQ(zs(queue(c.effects, r.reg)), c.expected) << c.what;
}

TEST(RenderQueue, GroomedAntennaGlueMovesForward) {
    Reg r({"antenna_tip_r_glue", "antenna_base_r_glue", "antenna_tip_l_glue"});
    const json effects = json::parse(R"({"antenna_tip_r_glue": {"enabled": true, "z": 20},
        "antenna_base_r_glue": {"enabled": true, "z": 20}, "antenna_tip_l_glue": {"enabled": true, "z": 20}})");
    anim::AnimState st;
    st.set("groom_antenna", 2);
    st.set("groom", 0.3);
    EXPECT_EQ(zs(queue(effects, r.reg, st)),
              (std::vector<std::pair<std::string, double>>{{"antenna_base_r_glue", 6}, {"antenna_tip_r_glue", 7},
                                                            {"antenna_tip_l_glue", 20}}));
    st.set("groom", 0.05);
    EXPECT_EQ(queue(effects, r.reg, st).front().z, 20);
}

TEST(RenderQueue, SkippedShadowFramesCountDown) {
    Reg r({"shadows", "cape"});
    const json effects = json::parse(R"({"cape": {"enabled": true}})");
    int skip = 2;
    anim::AnimState st;
    for (int frame = 0; frame < 2; ++frame) EXPECT_EQ(build_render_queue(effects, r.reg, st, {}, skip).size(), 1u);
    EXPECT_EQ(skip, 0);
    EXPECT_EQ(build_render_queue(effects, r.reg, st, {}, skip).size(), 2u);
}

TEST(RenderQueue, SpellsSortByTheirLayer) {
    Reg r({});
    test::RecordingRenderer spell(anim::RendererArgs{});
    const json with = {{"layer", 3}}, without = json::object();
    int skip = 0;
    auto q = build_render_queue(json::object(), r.reg, {}, {{"a", &spell, &without}, {"b", &spell, &with}}, skip);
    sort_render_queue(q);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].name, "b");
    EXPECT_EQ(q[1].z, 30.0);
    EXPECT_EQ(q[1].index, 0);
}

TEST(RenderQueue, StencilSettingsPerEntryType) {
    using F = std::tuple<GLenum, GLint, GLuint>;
    using O = std::tuple<GLenum, GLenum, GLenum>;
    const F always{GL_ALWAYS, 1, 255}, notequal{GL_NOTEQUAL, 1, 255};
    const O keep{GL_KEEP, GL_KEEP, GL_KEEP}, mark{GL_KEEP, GL_KEEP, GL_REPLACE};
    struct Case {
        std::string name, type;
        StencilStep before;
        std::string pass;
        DrawCall draw;
        StencilStep after;
    };
    const std::vector<Case> cases = {
        {"shadows", "fixed", {std::nullopt, 255, always, keep, std::nullopt}, "", DrawCall::Draw,
         {std::nullopt, 255, always, mark, std::nullopt}},
        {"ws", "weapon_shadow", {std::nullopt, 255, always, keep, std::nullopt}, "", DrawCall::DrawNamed,
         {std::nullopt, 255, always, mark, std::nullopt}},
        {"cape", "fixed_masked", {std::nullopt, std::nullopt, always, mark, false}, "", DrawCall::Draw,
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, true}},
        {"cape", "fixed", {std::nullopt, std::nullopt, always, mark, std::nullopt}, "", DrawCall::Draw, {}},
        {"cape", "free", {false, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, "", DrawCall::Draw,
         {true, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {"spell_fragment_behind", "fragment_behind", {std::nullopt, std::nullopt, notequal, keep, std::nullopt},
         "behind", DrawCall::Draw, {}},
        {"spell_fragment_front", "fragment_front", {std::nullopt, std::nullopt, always, keep, std::nullopt}, "front",
         DrawCall::Draw, {}},
        {"spell", "fancy", {std::nullopt, std::nullopt, always, mark, std::nullopt}, "", DrawCall::DrawInstance, {}},
        {"odd", "sideways", {}, "", DrawCall::None, {}},
    };
    anim::AnimState st;
    for (const auto& c : cases) {
        QueueEntry e;
        e.name = c.name;
        e.type = c.type;
        const EntryPlan p = plan_entry(e, json::object(), st);
        EXPECT_EQ(p.before, c.before) << c.type;
        EXPECT_EQ(p.draw_pass, c.pass) << c.type;
        EXPECT_EQ(p.draw, c.draw) << c.type;
        EXPECT_EQ(p.after, c.after) << c.type;
    }
}

TEST(RenderQueue, LightningDrawsOnlyWhileTheBladeIsActive) {
    anim::AnimState st;
    QueueEntry lightning, glow;
    lightning.name = "blade_lightning";
    lightning.type = glow.type = "fixed";
    glow.name = "glow_blade";
    EXPECT_EQ(plan_entry(lightning, json::object(), st).draw, DrawCall::None);
    EXPECT_EQ(plan_entry(glow, json::object(), st).draw, DrawCall::Draw);
    EXPECT_EQ(plan_entry(lightning, json::parse(R"({"blade_lightning": {"debug_force": true}})"), st).draw, DrawCall::Draw);
    st.set("blade_state", "charge");
    EXPECT_EQ(plan_entry(lightning, json::object(), st).draw, DrawCall::Draw);
}
