// The bee family: the egg definition at the character folder, and the hatched forms in their
// form folders, with every texture and mask they name.
#include "tools/demo_assets/art_util.h"
#include "tools/demo_assets/bee_art.h"
#include "tools/demo_assets/families.h"
#include "tools/demo_assets/hero_art.h"
#include "tools/demo_assets/visuals.h"

namespace osbn::demo {

void write_regalia(AssetWriter& w, const CharacterSpec& c, const std::string& dir, osbn::json& effects, osbn::json& masks,
                   QPointF badge_centre, const QRect& banner_box, double z_banner, double z_badge);
osbn::json factory_regalia_seed(osbn::json seed);

namespace {

// The bee's banner: a pennant on a short pole at the left; its badge on the thorax (or egg).
QRect bee_banner_box() { return QRect(96, 760, 170, 240); }

osbn::json egg_phases() {
    return osbn::json::array({
        {{"min_temp", 0}, {"max_temp", 30}, {"phase", 1}, {"label", "Dormant"}, {"plateau_temp", 30}},
        {{"min_temp", 31}, {"max_temp", 60}, {"phase", 2}, {"label", "Warming"}, {"plateau_temp", 60}},
        {{"min_temp", 61}, {"max_temp", 90}, {"phase", 3}, {"label", "Stirring"}, {"plateau_temp", 90}},
        {{"min_temp", 91}, {"max_temp", 100}, {"phase", 4}, {"label", "Hatching"}, {"plateau_temp", 100}},
    });
}

void rune_and_fragment(AssetWriter& w, const std::string& dir, osbn::json& effects, const QImage& rune, const QImage& star,
                       int rune_level) {
    const QRect r = put_layer(w, dir, "textures/rune.png", rune);
    osbn::json rune_e = layer_effect("glow_cape", 13.0, "textures/rune.png", r);
    rune_e["-toggle"] = 1;
    rune_e["level"] = rune_level;
    rune_e["params"] = {{"glow_strength", param("rune_glow", "Rune Glow", 0.8, 0.0, 1.5)}, {"pulse_hz", 0.4}};
    effects["rune_glow"] = rune_e;
    const QRect s = put_layer(w, dir, "textures/spell_star.png", star);
    osbn::json frag = layer_effect("spell_fragment", 24.0, "textures/spell_star.png", s);
    frag["-toggle"] = 1;
    frag["links_to_rune"] = "rune_glow";
    frag["params"] = {{"flight_s", 2.4}, {"loop_gap_s", 6.0}, {"trail", param("spell_trail", "Spell Trail", 0.7, 0.0, 1.0)}};
    effects["spell_fragment"] = frag;
}

void write_egg(AssetWriter& w, const CharacterSpec& c) {
    const std::string dir = c.id + "/";
    osbn::json def;
    common_top(def, c, default_master_scale(c, "egg"));
    def["egg_phases"] = egg_phases();
    osbn::json effects = osbn::json::object();
    osbn::json masks = osbn::json::object();

    const QRect egg = put_layer(w, dir, "textures/body.png", egg_shell(c, 0));
    w.png(dir + "effects/breathing_uv/body_mask.png", egg_mask(egg));
    w.png(dir + "effects/breathing_uv/body_mask_cracked.png",
          weight_mask(egg, [&, m = egg_mask(egg)](double x, double y) { return 0.6 * qRed(m.pixel(int(x) - egg.left(), int(y) - egg.top())) / 255.0; }));
    osbn::json variants = osbn::json::array();
    for (int phase = 1; phase <= 4; ++phase) {
        const std::string tex = "textures/egg_phase_" + std::to_string(phase) + ".png";
        const std::string inside = "textures/egg_inside_" + std::to_string(phase) + ".png";
        put_layer(w, dir, tex, egg_shell(c, phase), egg);
        put_layer(w, dir, inside, egg_inside(c, phase), egg);
        osbn::json v = {{"id", "phase_" + std::to_string(phase)}, {"egg_phase", phase}, {"texture", tex}, {"inside_texture", inside}};
        if (phase == 4) v["mask"] = "body_mask_cracked.png";
        variants.push_back(v);
    }
    const QRect nest = put_layer(w, dir, "textures/feet.png", egg_nest(c));
    w.png(dir + "effects/feet_uv/feet_mask.png", nest_mask(nest));
    w.png(dir + "textures/plus_one.png", plus_one_picture(c));

    effects["body_shadow"] = {{"enabled", true}, {"params", shadow_params(0.03, 0.004, 0.3, 0.025, "body_shadow_strength")}};
    effects["feet_shadow"] = {{"enabled", true}, {"shadow_for", "feet"}, {"z", 8},
                              {"params", shadow_params(0.04, 0.01, 0.4, 0.03, "feet_shadow_strength")}};
    write_regalia(w, c, dir, effects, masks, QPointF(520, 1330), bee_banner_box().translated(0, 420), 3.0, 14.0);

    osbn::json breathing;
    breathing["enabled"] = true;
    breathing["layer"] = "breathing";
    breathing["z"] = 10;
    breathing["asset_root"] = "effects/breathing_uv";
    breathing["mask"] = "body_mask.png";
    breathing["inside_texture"] = "textures/egg_inside_1.png";
    breathing["crop"] = crop_json(egg);
    osbn::json bp = breathing_params(c, egg, {egg.left() + egg.width() * 0.28, egg.top() + egg.height() * 0.2},
                                     {egg.left() + egg.width() * 0.72, egg.top() + egg.height() * 0.2});
    bp["peek_amplitude"] = param("peek_strength", "Peek Strength", 1.0, 0.0, 1.0);
    bp["peek_amplitude"]["egg_phase"] = 3;
    bp["shoulder_expand"] = 0.0;
    breathing["params"] = bp;
    breathing["variants"] = variants;
    effects["breathing"] = breathing;
    osbn::json feet_e = layer_effect("feet", 11.0, "textures/feet.png", nest);
    feet_e["asset_root"] = "effects/feet_uv";
    feet_e["mask"] = "feet_mask.png";
    feet_e["params"] = feet_params();
    effects["feet"] = feet_e;

    // Effects of one egg phase each: frost while dormant, a warm bloom while stirring.
    QImage frost = blank_canvas();
    {
        Pen pen(frost);
        Rng rng(seed_of("frost"));
        pen.p.setPen(Qt::NoPen);
        for (int i = 0; i < 60; ++i) {
            pen.p.setBrush(QColor(220, 240, 255, int(rng.uniform(120, 230))));
            pen.p.drawEllipse(QPointF(rng.uniform(200, 600), rng.uniform(1120, 1680)), rng.uniform(2, 6), rng.uniform(2, 6));
        }
    }
    const QRect fr = put_layer(w, dir, "textures/frost.png", frost);
    osbn::json frost_e = layer_effect("glitter", 12.0, "textures/frost.png", fr);
    frost_e["egg_phase"] = 1;
    effects["egg_frost"] = frost_e;
    const QRect gl = put_layer(w, dir, "textures/warm_glow.png", egg_inside(c, 3), egg);
    osbn::json glow_e = layer_effect("bloom", 9.0, "textures/warm_glow.png", gl);
    glow_e["egg_phase"] = 3;
    glow_e["params"] = {{"warmth", param("egg_warmth", "Warm Glow", 0.6, 0.0, 1.0)}};
    glow_e["params"]["warmth"]["egg_phase"] = 2;
    effects["egg_glow"] = glow_e;

    rune_and_fragment(w, dir, effects, bee_rune(c, BeeFigure("egg")), bee_spell_star(c, BeeFigure("egg")), 2);

    // Moss on the nest that stirs only from level 3; frozen below.
    QImage moss = blank_canvas();
    {
        Pen pen(moss);
        Rng rng(seed_of("moss"));
        for (int i = 0; i < 40; ++i) {
            pen.p.setPen(QPen(QColor(90, int(rng.uniform(130, 170)), 60), 5, Qt::SolidLine, Qt::RoundCap));
            const QPointF a(rng.uniform(120, 680), rng.uniform(1660, 1700));
            pen.p.drawLine(a, a + QPointF(rng.uniform(-10, 10), -rng.uniform(14, 30)));
        }
    }
    const QRect mr = put_layer(w, dir, "textures/nest_moss.png", moss);
    osbn::json moss_e = layer_effect("fur_wind", 12.5, "textures/nest_moss.png", mr);
    moss_e["-toggle"] = 1;
    moss_e["freeze_only"] = true;
    moss_e["level"] = 3;
    moss_e["params"] = {{"wind_amp", param_gated("fur_wind", "Moss Wind", 0.6, 0.0, 2.0, 2, {{4, 1.2}, {8, 2.0}})}, {"drift_amp", 0.3}};
    effects["nest_moss"] = moss_e;
    masks["nest_moss"] = mask_entry({rect_polygon(QRectF(mr))});

    // Charm slot: a bell that forces the cosy off; cosy slot with looks.
    const BeeFigure bf("egg");
    QImage ribbon = blank_canvas(), bell = blank_canvas(), cosy = blank_canvas(), cosy2 = blank_canvas();
    {
        Pen a(ribbon);
        shade_fill(a.p, smooth_closed({{520, 1150}, {560, 1120}, {580, 1180}, {540, 1200}}), QColor(200, 60, 90), c.pal.outline, 3);
        Pen b(bell);
        QPainterPath bp2;
        bp2.addEllipse(QPointF(550, 1170), 30, 34);
        shade_fill(b.p, bp2, QColor(230, 190, 70), c.pal.outline, 3);
        for (int k = 0; k < 2; ++k) {
            Pen p(k == 0 ? cosy : cosy2);
            QPainterPath band;
            band.addRoundedRect(QRectF(186, 1470, 428, 90), 40, 40);
            shade_fill(p.p, band, k == 0 ? QColor(180, 90, 70) : QColor(90, 110, 170), c.pal.outline, 4);
            p.p.setPen(QPen(QColor(255, 255, 255, 150), 6));
            for (int i = 0; i < 8; ++i) p.p.drawLine(QPointF(210 + i * 52, 1480), QPointF(230 + i * 52, 1550));
        }
    }
    const QRect rr = put_layer(w, dir, "textures/charm_ribbon.png", ribbon);
    const QRect br = put_layer(w, dir, "textures/charm_bell.png", bell);
    const QRect cr = put_layer(w, dir, "textures/cosy_wool.png", cosy);
    put_layer(w, dir, "textures/cosy_stripes.png", cosy2, cr);
    w.png(dir + "effects/cape_uv/cosy_mask.png", weight_mask(cr, [](double, double) { return 0.5; }));
    osbn::json ribbon_e = layer_effect("pendant_sway", 15.0, "textures/charm_ribbon.png", rr, false);
    ribbon_e["ui_slot"] = "charm";
    ribbon_e["equip_sound"] = "equip_cloth";
    effects["charm_ribbon"] = ribbon_e;
    osbn::json bell_e = layer_effect("pendant_sway", 15.0, "textures/charm_bell.png", br, false);
    bell_e["ui_slot"] = "charm";
    bell_e["level"] = 3;
    bell_e["equip_sound"] = "equip_chime";
    bell_e["forces_loadout"] = {{"cosy", "cosy_none"}};
    effects["charm_bell"] = bell_e;
    effects["charm_none"] = {{"ui_slot", "charm"}, {"none", true}};
    osbn::json cosy_e = layer_effect("dress", 12.0, "textures/cosy_wool.png", cr, false);
    cosy_e["ui_slot"] = "cosy";
    cosy_e["level"] = 2;
    cosy_e["equip_sound"] = "equip_cloth";
    cosy_e["variants"] = osbn::json::array({
        {{"id", "wool"}, {"texture", "textures/cosy_wool.png"}},
        {{"id", "stripes"}, {"level", 4}, {"texture", "textures/cosy_stripes.png"}, {"masks", {{"cosy_blanket", "effects/cape_uv/cosy_mask.png"}}},
         {"disables", {"egg_frost"}}, {"enables", {"nest_moss"}}},
    });
    effects["cosy_blanket"] = cosy_e;
    effects["cosy_none"] = {{"ui_slot", "cosy"}, {"none", true}};
    effects["ambience"] = ambience_effect(c, true);
    def["effects"] = effects;
    w.json(dir + "core_" + c.id + "_egg.json", def);
    w.json(dir + "masks.json", masks);
}

void write_hatched(AssetWriter& w, const CharacterSpec& c, const std::string& form) {
    const std::string dir = c.id + "/" + form + "/";
    const BeeFigure f(form);
    osbn::json def;
    common_top(def, c, default_master_scale(c, form));
    osbn::json effects = osbn::json::object();
    osbn::json masks = osbn::json::object();

    const QRect body = put_layer(w, dir, "textures/body.png", bee_thorax(c, f));
    w.png(dir + "effects/breathing_uv/body_mask.png", bee_thorax_mask(f, body));
    w.png(dir + "textures/plus_one.png", plus_one_picture(c));
    effects["body_shadow"] = {{"enabled", true}, {"params", shadow_params(0.03, 0.01, 0.3, 0.03, "body_shadow_strength")}};
    effects["wing_shadow"] = {{"enabled", true}, {"shadow_for", "wing_upper_l"}, {"z", 3.5},
                              {"params", shadow_params(0.04, 0.03, 0.25, 0.04, "wing_shadow_strength")}};
    effects["abdomen_shadow"] = {{"enabled", true}, {"shadow_for", "lower_abdomen"}, {"z", 8},
                                 {"params", shadow_params(0.03, 0.02, 0.3, 0.03, "abdomen_shadow_strength")}};

    write_regalia(w, c, dir, effects, masks, f.at(96, -10), bee_banner_box(), 3.0, 14.5);

    // The lure bloom slot; its variant is the bee's lure flower.
    QRect lure;
    for (int k = 0; k < 3; ++k) {
        static const char* names[] = {"textures/lure_daisy.png", "textures/lure_rose.png", "textures/lure_lily.png"};
        const QImage img = bee_lure_bloom(c, f, k);
        if (k == 0) lure = opaque_bounds(img);
        put_layer(w, dir, names[k], img, lure);
    }
    w.png(dir + "effects/fur_wind/thorax_fur_mask_lily.png", weight_mask(body, [](double, double) { return 0.7; }));
    osbn::json lure_e = layer_effect("flower", 2.0, "textures/lure_daisy.png", lure, false);
    lure_e["ui_slot"] = "lure";
    lure_e["equip_sound"] = "equip_buzz";
    lure_e["variants"] = osbn::json::array({
        {{"id", "daisy"}, {"texture", "textures/lure_daisy.png"}},
        {{"id", "rose"}, {"level", 3}, {"texture", "textures/lure_rose.png"}, {"equip_sound", "equip_chime"}},
        {{"id", "lily"}, {"level", 5}, {"texture", "textures/lure_lily.png"}, {"masks", {{"thorax_fur_wind", "effects/fur_wind/thorax_fur_mask_lily.png"}}},
         {"enables", {"glitter_pollen"}}, {"disables", {"bloom_aura"}}},
    });
    effects["lure_bloom"] = lure_e;
    effects["lure_none"] = {{"ui_slot", "lure"}, {"none", true}};

    // Wings behind the body; the upper left one is the master wing with the lift parameters.
    for (bool upper : {false, true})
        for (int s : {-1, 1}) {
            const std::string name = std::string("wing_") + (upper ? "upper_" : "lower_") + (s < 0 ? "l" : "r");
            const QRect r = put_layer(w, dir, "textures/" + name + ".png", bee_wing(c, f, upper, s));
            osbn::json e = layer_effect(name, upper ? 5.0 : 4.0, "textures/" + name + ".png", r);
            if (name == "wing_upper_l") {
                e["params"] = {{"lift_scale_amt", param("wing_lift", "Hover Lift", 0.03, 0.0, 0.1)},
                               {"lift_pivot_frac", 0.15},
                               {"flap_hz", param_gated("wing_flap_rate", "Wing Beat", 18.0, 8.0, 30.0, 2, {{4, 24.0}, {7, 30.0}})},
                               {"flap_amp_deg", 22.0}};
            }
            effects[name] = e;
        }

    // Legs: three rows of three pieces per side.
    static const char* rows[] = {"top", "mid", "bot"};
    for (int row = 0; row < 3; ++row)
        for (int s : {-1, 1})
            for (int seg = 1; seg <= 3; ++seg) {
                const std::string name = std::string("leg_") + rows[row] + "_" + (s < 0 ? "left" : "right") + "_" + std::to_string(seg);
                const QRect r = put_layer(w, dir, "textures/" + name + ".png", bee_leg(c, f, row, s, seg));
                effects[name] = layer_effect(name, 7.0 - seg * 0.1, "textures/" + name + ".png", r);
            }

    osbn::json breathing;
    breathing["enabled"] = true;
    breathing["layer"] = "breathing";
    breathing["z"] = 10;
    breathing["asset_root"] = "effects/breathing_uv";
    breathing["mask"] = "body_mask.png";
    breathing["crop"] = crop_json(body);
    breathing["params"] = breathing_params(c, body, f.at(-110, -60), f.at(110, -60));
    effects["breathing"] = breathing;

    const QRect crest = put_layer(w, dir, "textures/thorax_upper.png", bee_thorax_fur(c, f));
    effects["thorax_upper"] = layer_effect("thorax_upper", 10.5, "textures/thorax_upper.png", crest);
    // Thorax fur: frozen until level 4.
    osbn::json fur = layer_effect("thorax_fur_wind", 11.0, "textures/thorax_upper.png", crest);
    fur["-toggle"] = 1;
    fur["freeze_only"] = true;
    fur["level"] = 4;
    fur["params"] = {{"wind_amp", param_gated("fur_wind", "Fur Wind", 0.8, 0.0, 2.0, 2)}, {"drift_amp", 0.5},
                     {"lift_wind_scale", 1.0}, {"wing_react_gain", 0.6}};
    effects["thorax_fur_wind"] = fur;
    masks["thorax_fur_wind"] = mask_entry({rect_polygon(QRectF(crest).adjusted(6, 6, -6, -6))});

    const QRect ua = put_layer(w, dir, "textures/upper_abdomen.png", bee_abdomen(c, f, true));
    const QRect la = put_layer(w, dir, "textures/lower_abdomen.png", bee_abdomen(c, f, false));
    osbn::json ua_e = layer_effect("upper_abdomen", 9.0, "textures/upper_abdomen.png", ua);
    ua_e["params"] = {{"sway_amp", param("abdomen_sway", "Abdomen Sway", 1.0, 0.0, 2.0)}};
    effects["upper_abdomen"] = ua_e;
    effects["lower_abdomen"] = layer_effect("lower_abdomen", 8.5, "textures/lower_abdomen.png", la);
    masks["abdomen_fur_wind"] = mask_entry({rect_polygon(QRectF(ua).adjusted(10, 10, -10, -10))});

    rune_and_fragment(w, dir, effects, bee_rune(c, f), bee_spell_star(c, f), 2);

    const QRect head = put_layer(w, dir, "textures/head.png", bee_head(c, f));
    osbn::json head_e = layer_effect("head", 20.0, "textures/head.png", head);
    head_e["params"] = {{"pitch_amount", 1.0}, {"pitch_up_amount", 1.0}, {"pitch_down_amount", 1.0},
                        {"turn_amount", param("head_turn", "Head Turn", 1.0, 0.0, 2.0)}};
    effects["head"] = head_e;
    const QRect pro = put_layer(w, dir, "textures/proboscis.png", bee_proboscis(c, f));
    effects["proboscis"] = layer_effect("proboscis", 19.0, "textures/proboscis.png", pro);

    // Antennae, their inner pair and the glue tufts at the joints.
    for (bool second : {false, true})
        for (int s : {-1, 1})
            for (bool tip : {false, true}) {
                if (second && tip) continue;  // the inner pair has base pieces only
                const std::string name = std::string("antenna_") + (tip ? "tip_" : "base_") + (s < 0 ? "l" : "r") + (second ? "_2" : "");
                const QRect r = put_layer(w, dir, "textures/" + name + ".png", bee_antenna(c, f, tip, s, second));
                effects[name] = layer_effect(name, tip ? 18.5 : 18.0, "textures/" + name + ".png", r);
                const std::string glue = name + "_glue";
                const QRect g = put_layer(w, dir, "textures/" + glue + ".png", bee_antenna_glue(c, f, tip, s, second));
                effects[glue] = layer_effect(glue, tip ? 18.7 : 18.2, "textures/" + glue + ".png", g);
                effects[glue]["params"] = {{"wind_amp", 0.3}};
            }

    // Crown slot: the gold crown puts the lure away.
    const QRect crown = put_layer(w, dir, "textures/crown_leaf.png", bee_crown(c, f, false));
    const QRect crown_gold = put_layer(w, dir, "textures/crown_gold.png", bee_crown(c, f, true));
    osbn::json leaf = layer_effect("hair", 21.0, "textures/crown_leaf.png", crown, false);
    leaf["ui_slot"] = "crown";
    leaf["equip_sound"] = "equip_cloth";
    effects["crown_leaf"] = leaf;
    osbn::json gold = layer_effect("hair", 21.0, "textures/crown_gold.png", crown_gold, false);
    gold["ui_slot"] = "crown";
    gold["level"] = 5;
    gold["equip_sound"] = "equip_chime";
    gold["forces_loadout"] = {{"lure", "lure_none"}};
    effects["crown_gold"] = gold;
    effects["crown_none"] = {{"ui_slot", "crown"}, {"none", true}};

    // Parent slot "carry": which leg pair carries the pollen; the renderer child shows it.
    QImage pollen_front = blank_canvas(), pollen_mid = blank_canvas(), pollen_empty = blank_canvas();
    for (int k = 0; k < 2; ++k) {
        Pen pen(k == 0 ? pollen_front : pollen_mid);
        for (int s : {-1, 1}) {
            QPainterPath ball;
            ball.addEllipse(f.at(s * (k == 0 ? 270 : 300), k == 0 ? 60 : 200), 26 * f.k, 30 * f.k);
            shade_fill(pen.p, ball, QColor(250, 200, 50), c.pal.outline, 3);
        }
    }
    const QRect pr = opaque_bounds(pollen_front).united(opaque_bounds(pollen_mid));
    put_layer(w, dir, "textures/pollen_front.png", pollen_front, pr);
    put_layer(w, dir, "textures/pollen_mid.png", pollen_mid, pr);
    put_layer(w, dir, "textures/pollen_empty.png", pollen_empty, pr);
    effects["carry_front"] = {{"ui_slot", "carry"}, {"is_parent", true},
                              {"child_textures", {{"pollen_load", "textures/pollen_front.png"}, {"pollen_none", "textures/pollen_empty.png"}}}};
    effects["carry_mid"] = {{"ui_slot", "carry"}, {"is_parent", true}, {"level", 3},
                            {"child_textures", {{"pollen_load", {{"pollen_load", "textures/pollen_mid.png"}}}}}};
    osbn::json load_e = layer_effect("glitter", 16.0, "textures/pollen_front.png", pr, false);
    load_e["ui_slot"] = "carry";
    effects["pollen_load"] = load_e;
    effects["pollen_none"] = {{"ui_slot", "carry"}, {"none", true}};

    // Switched by the lily variant.
    QImage aura = blank_canvas();
    {
        Pen pen(aura);
        soft_spot(pen.p, [] { QPainterPath p; p.addRect(0, 0, CANVAS_W, CANVAS_H); return p; }(), f.thorax, 330 * f.k, with_alpha(c.pal.accent, 90));
    }
    const QRect ar = put_layer(w, dir, "textures/bloom_aura.png", aura);
    effects["bloom_aura"] = layer_effect("bloom", 3.0, "textures/bloom_aura.png", ar);
    effects["glitter_pollen"] = layer_effect("glitter", 25.0, "textures/pollen_front.png", pr, false);

    effects["ambience"] = ambience_effect(c, true);
    def["effects"] = effects;
    w.json(dir + "core_" + c.id + "_" + form + ".json", def);
    w.json(dir + "masks.json", masks);
}

}  // namespace

void write_bee_form(AssetWriter& w, const CharacterSpec& c, const std::string& form) {
    if (form == "egg") write_egg(w, c);
    else write_hatched(w, c, form);
}

void write_bee_shared(AssetWriter& w, const CharacterSpec& c) {
    // One settings seed for every form (the file is shared by the forms).
    osbn::json seed;
    seed["loadout"] = {{"charm", "charm_ribbon"}, {"cosy", "cosy_blanket"}, {"lure", "lure_bloom"}, {"crown", "crown_leaf"},
                       {"carry_parent", "carry_front"}, {"carry", "pollen_load"}};
    seed["variants"] = {{"lure", "daisy"}, {"cosy", "wool"}};
    seed = factory_regalia_seed(seed);
    seed["__toggle_rune_glow"] = true;
    seed["__toggle_spell_fragment"] = true;
    seed["__toggle_nest_moss"] = true;
    seed["__toggle_thorax_fur_wind"] = true;
    seed["background_color"] = c.backgrounds.front().name;
    w.json("_defaults/" + c.id + "_settings.json", seed);
    write_visuals(w, c);
}

}  // namespace osbn::demo
