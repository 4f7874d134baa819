// The hero family: every texture, mask and file of one hero, and its core definition.
#include "tools/demo_assets/art_util.h"
#include "tools/demo_assets/families.h"
#include "tools/demo_assets/hero_art.h"
#include "tools/demo_assets/visuals.h"

namespace osbn::demo {

namespace {

// Factory picks of the badge and banner (texture_source values, relative to textures/).
const char* BADGE_FRAMES[] = {"frame_iron.png", "frame_gold.png"};
const char* BADGE_PICTURES[] = {"badge.png", "badge_oak.png", "badge_crown.png"};
const char* BANNER_POSTS[] = {"post_wood.png", "post_iron.png"};
const char* BANNER_CLOTHS[] = {"cloth_plain.png", "cloth_royal.png"};
const char* BANNER_PICTURES[] = {"banner_lion.png", "banner_tree.png", "banner_wave.png"};

}  // namespace

// Badge and banner effects and their stock pictures (shared with the bee).
void write_regalia(AssetWriter& w, const CharacterSpec& c, const std::string& dir, osbn::json& effects, osbn::json& masks,
                   QPointF badge_centre, const QRect& banner_box, double z_banner, double z_badge) {
    // Banner: post (frame), base cloth and picture.
    QRect post_rect;
    for (int i = 0; i < 2; ++i) {
        const QRect r = put_layer(w, dir, std::string("textures/banners/") + BANNER_POSTS[i], banner_post(c, banner_box, i == 1));
        if (i == 0) post_rect = r;
    }
    const auto on_canvas = [&](const QImage& boxed) {
        QImage canvas = blank_canvas();
        QPainter(&canvas).drawImage(banner_box.topLeft(), boxed);
        return canvas;
    };
    for (int i = 0; i < 2; ++i)
        put_layer(w, dir, std::string("textures/banners/") + BANNER_CLOTHS[i],
                  on_canvas(banner_cloth(c, banner_box, i == 0 ? c.pal.secondary : c.pal.cape)), banner_box);
    for (int i = 0; i < 3; ++i)
        put_layer(w, dir, std::string("textures/banners/") + BANNER_PICTURES[i], on_canvas(banner_picture(c, banner_box, i)), banner_box);
    osbn::json banner_base = layer_effect("banner_base", z_banner, "textures/banners/post_wood.png", post_rect);
    banner_base["item_levels"] = {{"post_wood.png", 1}, {"post_iron.png", 5}, {"cloth_plain.png", 1}, {"cloth_royal.png", 4},
                                  {"banner_lion.png", 1}, {"banner_tree.png", 3}, {"banner_wave.png", 7}};
    banner_base["custom_banner_level"] = 3;
    banner_base["params"] = {{"wind_amp", param_gated("banner_wind", "Banner Wind", 1.0, 0.0, 2.0, 2)}, {"drift_amp", 0.6}};
    effects["banner_base"] = banner_base;
    osbn::json cloth = layer_effect("user_banner", z_banner + 0.2, "textures/banners/cloth_plain.png", banner_box);
    cloth["params"] = {{"wind_amp", 1.0}, {"drift_amp", 0.6}};
    effects["user_banner"] = cloth;
    osbn::json inner = layer_effect("user_banner_inner", z_banner + 0.4, "textures/banners/banner_lion.png", banner_box);
    inner["params"] = {{"wind_amp", 1.0}, {"drift_amp", 0.6}};
    effects["user_banner_inner"] = inner;
    masks["user_banner"] = mask_entry({rect_polygon(QRectF(banner_box).adjusted(8, 4, -6, -6))});
    masks["user_banner_inner"] = masks["user_banner"];

    // Badge: frame and picture share one box.
    const QRect box = badge_box(badge_centre);
    for (int i = 0; i < 2; ++i) {
        QImage canvas = blank_canvas();
        QPainter(&canvas).drawImage(box.topLeft(), badge_frame(c, box, i == 1));
        put_layer(w, dir, std::string("textures/badges/") + BADGE_FRAMES[i], canvas, box);
    }
    for (int i = 0; i < 3; ++i) {
        QImage canvas = blank_canvas();
        QPainter(&canvas).drawImage(box.topLeft(), badge_picture(c, box, i));
        put_layer(w, dir, std::string("textures/badges/") + BADGE_PICTURES[i], canvas, box);
    }
    osbn::json badge_base = layer_effect("badge_base", z_badge, "textures/badges/frame_iron.png", box);
    badge_base["item_levels"] = {{"frame_iron.png", 1}, {"frame_gold.png", 6}, {"badge.png", 1}, {"badge_oak.png", 2}, {"badge_crown.png", 8}};
    badge_base["params"] = {{"wind_amp", 0.0}};
    effects["badge_base"] = badge_base;
    osbn::json badge_inner = layer_effect("badge_inner", z_badge + 0.5, "textures/badges/badge.png", box);
    badge_inner["params"] = {{"wind_amp", 0.0}};
    effects["badge_inner"] = badge_inner;
}

osbn::json factory_regalia_seed(osbn::json seed) {
    seed["banner"] = {{"frame", "banners/post_wood.png"}, {"content", "banners/banner_lion.png"}, {"base", "banners/cloth_plain.png"},
                      {"custom", "none"}, {"user_slots", osbn::json::array()}};
    seed["badge"] = {{"frame", "badges/frame_iron.png"}, {"content", "badges/badge.png"}, {"user_slots", osbn::json::array()}};
    return seed;
}

void write_hero(AssetWriter& w, const CharacterSpec& c) {
    const std::string dir = c.id + "/";
    const HeroFigure f(c.build);
    osbn::json def;
    common_top(def, c, default_master_scale(c, ""));
    osbn::json effects = osbn::json::object();
    osbn::json masks = osbn::json::object();

    // Body and feet first: their crops drive the breath parameters.
    const QRect body = put_layer(w, dir, "textures/body.png", hero_body(c));
    w.png(dir + "effects/breathing_uv/body_mask.png", hero_body_mask(c, body));
    const QRect feet = put_layer(w, dir, "textures/feet.png", hero_feet(c));
    w.png(dir + "effects/feet_uv/feet_mask.png", hero_feet_mask(c, feet));
    w.png(dir + "textures/plus_one.png", plus_one_picture(c));

    effects["body_shadow"] = {{"enabled", true}, {"params", shadow_params(0.035, 0.006, 0.35, 0.02, "body_shadow_strength")}};
    effects["feet_shadow"] = {{"enabled", true}, {"shadow_for", "feet"}, {"z", 8},
                              {"params", shadow_params(0.05, 0.012, 0.45, 0.03, "feet_shadow_strength")}};

    write_regalia(w, c, dir, effects, masks, hero_badge_centre(c), hero_banner_box(c), 3.0, 14.0);

    // Hair behind the body, for the styles that have any.
    const QImage back = hero_back_hair(c);
    if (c.build.hair != HairStyle::Short) {
        const QRect r = put_layer(w, dir, "textures/back_hair.png", back);
        effects["back_hair"] = layer_effect("backhair", 4.0, "textures/back_hair.png", r);
        effects["back_hair"]["params"] = {{"sway_amp", param("hair_sway", "Hair Sway", 1.0, 0.0, 2.0)}};
    }

    // The cape slot: three looks and a none option.
    const QRect cape = put_layer(w, dir, "textures/cape.png", hero_cape(c, c.pal.cape, c.pal.cape_dark, 0));
    put_layer(w, dir, "textures/cape_midnight.png", hero_cape(c, QColor(34, 40, 78), QColor(12, 14, 30), 2), cape);
    put_layer(w, dir, "textures/cape_royal.png", hero_cape(c, c.pal.cape.lighter(115), c.pal.cape_dark, 1), cape);
    const auto cape_weights = [&](double, double y) { return smoothstep(f.shoulder + 30, f.knee + 60, y); };
    w.png(dir + "effects/cape_uv/cape_mask.png", weight_mask(cape, cape_weights));
    w.png(dir + "effects/cape_uv/cape_mask_heavy.png", weight_mask(cape, [&](double x, double y) { return 0.6 * cape_weights(x, y); }));
    osbn::json cape_e = layer_effect("cape", 5.0, "textures/cape.png", cape);
    cape_e["ui_slot"] = "cape";
    cape_e["asset_root"] = "effects/cape_uv";
    cape_e["mask"] = "cape_mask.png";
    cape_e["equip_sound"] = "equip_cloth";
    cape_e["params"] = {{"wind_amp", param("cape_wind", "Cape Wind", 1.0, 0.0, 2.5)}, {"ripple_hz", 0.6}};
    cape_e["variants"] = osbn::json::array({
        {{"id", "classic"}, {"texture", "textures/cape.png"}},
        {{"id", "midnight"}, {"level", 3}, {"texture", "textures/cape_midnight.png"}, {"equip_sound", "equip_magic"},
         {"masks", {{"cape", "effects/cape_uv/cape_mask_heavy.png"}}}},
        {{"id", "royal"}, {"level", 6}, {"texture", "textures/cape_royal.png"}, {"equip_sound", "equip_magic"},
         {"textures", {{"spell_fragment", "textures/spell_star_royal.png"}}}, {"enables", {"rune_glow"}}, {"disables", {"fur_collar"}}},
    });
    effects["cape"] = cape_e;
    effects["cape_none"] = {{"ui_slot", "cape"}, {"none", true}, {"equip_sound", "equip_cloth"}};
    masks["cape"] = mask_entry({{{f.cx - c.build.shoulder, f.shoulder + 20}, {f.cx + c.build.shoulder, f.shoulder + 20},
                                 {f.cx + c.build.shoulder * 1.3, f.knee + 80}, {f.cx - c.build.shoulder * 1.3, f.knee + 80}}});

    // A rune on the cape and the spell fragment that rests on it.
    const QRect rune = put_layer(w, dir, "textures/rune.png", hero_rune(c));
    osbn::json rune_e = layer_effect("glow_cape", 6.0, "textures/rune.png", rune);
    rune_e["-toggle"] = 1;
    rune_e["level"] = 2;
    rune_e["params"] = {{"glow_strength", param("rune_glow", "Rune Glow", 0.8, 0.0, 1.5)}, {"pulse_hz", 0.4}};
    effects["rune_glow"] = rune_e;

    osbn::json breathing;
    breathing["enabled"] = true;
    breathing["layer"] = "breathing";
    breathing["z"] = 10;
    breathing["asset_root"] = "effects/breathing_uv";
    breathing["mask"] = "body_mask.png";
    breathing["crop"] = crop_json(body);
    breathing["params"] = breathing_params(c, body, {f.cx - c.build.shoulder * 0.8, f.shoulder + 40},
                                           {f.cx + c.build.shoulder * 0.8, f.shoulder + 40});
    effects["breathing"] = breathing;
    osbn::json feet_e = layer_effect("feet", 11.0, "textures/feet.png", feet);
    feet_e["asset_root"] = "effects/feet_uv";
    feet_e["mask"] = "feet_mask.png";
    feet_e["params"] = feet_params();
    effects["feet"] = feet_e;

    const QRect arm_l = put_layer(w, dir, "textures/arm_l.png", hero_arm(c, -1));
    effects["arm_l"] = layer_effect("arm_l", 9.0, "textures/arm_l.png", arm_l);
    effects["arm_l"]["params"] = {{"swing_amp", param("arm_swing", "Arm Swing", 1.0, 0.0, 2.0)}};

    // Off hand slot; the pendant forces the royal cape while it is worn.
    for (const GearItem& g : c.offhand) {
        const std::string tex = "textures/" + g.name + ".png";
        const QRect r = put_layer(w, dir, tex, hero_prop(c, g.layer));
        osbn::json e = layer_effect(g.layer, g.layer == "shield_sway" ? 13.0 : 12.0, tex, r, false);
        e["ui_slot"] = "offhand";
        e["level"] = g.level;
        e["equip_sound"] = g.sound;
        if (g.layer == "pendant_sway") e["enables_variants"] = {{"cape", "royal"}};
        e["params"] = {{"sway_amp", 1.0}};
        effects[g.name] = e;
    }
    effects["offhand_none"] = {{"ui_slot", "offhand"}, {"none", true}};

    // Fur that only moves once earned: withheld below level 5, it is drawn frozen.
    const QRect fur = put_layer(w, dir, "textures/fur_collar.png", hero_fur_collar(c));
    osbn::json fur_e = layer_effect("fur_wind", 12.5, "textures/fur_collar.png", fur);
    fur_e["-toggle"] = 1;
    fur_e["freeze_only"] = true;
    fur_e["level"] = 5;
    fur_e["params"] = {{"wind_amp", param_gated("fur_wind", "Fur Wind", 0.8, 0.0, 2.0, 3)}, {"drift_amp", 0.4},
                       {"lift_wind_scale", 0.0}, {"wing_react_gain", 0.0}};
    effects["fur_collar"] = fur_e;
    masks["fur_collar"] = mask_entry({rect_polygon(QRectF(fur).adjusted(4, 4, -4, -4))});

    const QRect head = put_layer(w, dir, "textures/head.png", hero_head(c));
    osbn::json head_e = layer_effect("head", 20.0, "textures/head.png", head);
    head_e["params"] = {{"pitch_amount", 0.0}, {"pitch_up_amount", 1.0}, {"pitch_down_amount", 0.0},
                        {"turn_amount", param("head_turn", "Head Turn", 1.0, 0.0, 2.0)}};
    effects["head"] = head_e;
    const QRect eyes = put_layer(w, dir, "textures/eyes.png", hero_eyes(c));
    osbn::json eyes_e = layer_effect("eyes", 21.0, "textures/eyes.png", eyes);
    eyes_e["params"] = {{"cursor_gaze_radius_px", param("gaze_radius", "Gaze Radius", 480.0, 100.0, 1200.0)}};
    effects["eyes"] = eyes_e;
    const QRect hair = put_layer(w, dir, "textures/hair.png", hero_hair(c));
    effects["hair"] = layer_effect("hair", 22.0, "textures/hair.png", hair);
    masks["eyebrow_poly"] = mask_entry({rect_polygon(QRectF(f.cx - c.build.head_w, f.head_cy - c.build.head_h * 0.4, c.build.head_w * 2,
                                                            c.build.head_h * 0.3))});

    const QRect arm_r = put_layer(w, dir, "textures/arm_r.png", hero_arm(c, 1));
    effects["arm_r"] = layer_effect("arm_r", 16.0, "textures/arm_r.png", arm_r);

    // Weapon slot: the later weapons are locked by level, a two-handed one empties the off hand.
    for (size_t i = 0; i < c.weapons.size(); ++i) {
        const GearItem& g = c.weapons[i];
        const std::string tex = "textures/" + g.name + ".png";
        const QRect r = put_layer(w, dir, tex, hero_prop(c, g.layer));
        osbn::json e = layer_effect(g.layer, 17.0, tex, r, false);
        e["ui_slot"] = "weapon";
        e["level"] = g.level;
        e["equip_sound"] = g.sound;
        // The second weapon is two-handed: wearing it empties the off hand.
        if (i == 1) e["forces_loadout"] = {{"offhand", "offhand_none"}};
        if (i == 1) e["disables"] = {"fur_collar"};
        if (i == 1) e["enables"] = {"rune_glow"};
        e["params"] = {{"sway_amp", 1.0}, {"prop_in_front", 0.0}};
        effects[g.name] = e;
    }
    effects["weapon_none"] = {{"ui_slot", "weapon"}, {"none", true}};

    // Parent slot "grip": which hand holds; the renderer child shows both hands.
    const QImage ho = hero_hands(c, HandPose::Open), fl = hero_hands(c, HandPose::FlowerLeft), fr = hero_hands(c, HandPose::FlowerRight);
    const QRect hands_all = opaque_bounds(ho).united(opaque_bounds(fl)).united(opaque_bounds(fr));
    put_layer(w, dir, "textures/hands_open.png", ho, hands_all);
    put_layer(w, dir, "textures/hands_flower_left.png", fl, hands_all);
    put_layer(w, dir, "textures/hands_flower_right.png", fr, hands_all);
    effects["grip_left"] = {{"ui_slot", "grip"}, {"is_parent", true},
                            {"child_textures", {{"hand_open", "textures/hands_open.png"}, {"hand_flower", "textures/hands_flower_left.png"}}}};
    effects["grip_right"] = {{"ui_slot", "grip"}, {"is_parent", true}, {"level", 2},
                             {"child_textures", {{"hand_open", "textures/hands_open.png"},
                                                 {"hand_flower", {{"hand_open", "textures/hands_flower_right.png"}}}}}};
    osbn::json hand_e = layer_effect("hand", 18.0, "textures/hands_open.png", hands_all, false);
    hand_e["ui_slot"] = "grip";
    effects["hand_open"] = hand_e;
    effects["hand_flower"] = {{"ui_slot", "grip"}, {"level", 3}, {"equip_sound", "equip_cloth"}};

    const QRect star = put_layer(w, dir, "textures/spell_star.png", hero_spell_star(c));
    QImage royal_star = hero_spell_star(c);
    put_layer(w, dir, "textures/spell_star_royal.png", royal_star, star);
    osbn::json frag = layer_effect("spell_fragment", 24.0, "textures/spell_star.png", star);
    frag["-toggle"] = 1;
    frag["links_to_rune"] = "rune_glow";
    frag["params"] = {{"flight_s", 2.4}, {"loop_gap_s", 6.0}, {"trail", param("spell_trail", "Spell Trail", 0.7, 0.0, 1.0)}};
    effects["spell_fragment"] = frag;

    effects["ambience"] = ambience_effect(c, false);
    def["effects"] = effects;

    w.json(dir + "core_" + c.id + ".json", def);
    w.json(dir + "masks.json", masks);

    osbn::json seed;
    seed["loadout"] = {{"cape", "cape"}, {"offhand", c.offhand.front().name}, {"weapon", c.weapons.front().name},
                       {"grip_parent", "grip_left"}, {"grip", "hand_open"}};
    seed["variants"] = {{"cape", "classic"}};
    seed = factory_regalia_seed(seed);
    seed["__toggle_rune_glow"] = true;
    seed["__toggle_spell_fragment"] = true;
    seed["__toggle_fur_collar"] = true;
    seed["background_color"] = c.backgrounds.front().name;
    w.json("_defaults/" + c.id + "_settings.json", seed);

    write_visuals(w, c);
}

}  // namespace osbn::demo
