#include "tools/demo_assets/characters.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace osbn::demo {

namespace {

QColor rgb(unsigned v) { return QColor((v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff); }

std::vector<CharacterSpec> build_table() {
    std::vector<CharacterSpec> t;

    // The default hero: a broad knight in blue steel with a crimson cape.
    {
        CharacterSpec c;
        c.id = "dunmarch";
        c.title = "Dunmarch, Warden of the March";
        c.pal = {rgb(0xe8b48f), rgb(0xb9806a), rgb(0x6b4326), rgb(0x3e2615), rgb(0x8796ab), rgb(0x4b5568),
                 rgb(0x3c3f4f), rgb(0x24262f), rgb(0xc9ced6), rgb(0x7d8593), rgb(0xe0b04a), rgb(0xa3202c),
                 rgb(0x5e0f18), rgb(0x3b6ea8), rgb(0x5a3b24), rgb(0x33200f), rgb(0x1b1b22)};
        c.build.height = 1480;
        c.build.shoulder = 196; c.build.chest = 172; c.build.waist = 122; c.build.hip = 130;
        c.build.thigh = 66; c.build.knee = 46; c.build.calf = 52; c.build.ankle = 32;
        c.build.neck = 46; c.build.head_w = 90; c.build.head_h = 114;
        c.build.beard = true; c.build.pauldrons = true; c.build.hair = HairStyle::Short;
        c.weapons = {{"axe", "axe_sway", 1, "equip_metal"}, {"mace", "mace_sway", 3, "equip_metal"}};
        c.offhand = {{"shield", "shield_sway", 1, "equip_wood"}, {"pendant", "pendant_sway", 4, "equip_chime"}};
        c.backgrounds = {{"Midnight", {14, 18, 30}}, {"Iron", {58, 62, 70}}, {"Ember", {70, 26, 18}}};
        t.push_back(c);
    }
    // A tall mage in violet robes, silver hair to the waist.
    {
        CharacterSpec c;
        c.id = "tismore";
        c.title = "Tismore, Keeper of Tides";
        c.pal = {rgb(0xf1cdb4), rgb(0xc79a86), rgb(0xd9dde6), rgb(0x9aa1b3), rgb(0x5b3a8c), rgb(0x34205a),
                 rgb(0x2a8f8c), rgb(0x145452), rgb(0xd7c48a), rgb(0x8c7a45), rgb(0x5ff2e0), rgb(0x243c78),
                 rgb(0x111d40), rgb(0x2fbfae), rgb(0x3a2a4e), rgb(0x1e1430), rgb(0x17121f)};
        c.build.height = 1540;
        c.build.shoulder = 150; c.build.chest = 138; c.build.waist = 96; c.build.hip = 112;
        c.build.thigh = 52; c.build.knee = 38; c.build.calf = 40; c.build.ankle = 26;
        c.build.neck = 36; c.build.head_w = 80; c.build.head_h = 108;
        c.build.robe = true; c.build.robe_hem = 215; c.build.hair = HairStyle::Long;
        c.weapons = {{"mage_orb", "mage_glow", 1, "equip_magic"}, {"tide_blade", "glow_blade", 3, "equip_blade"}};
        c.offhand = {{"pendant", "pendant_sway", 1, "equip_chime"}, {"shield", "shield_sway", 5, "equip_wood"}};
        c.backgrounds = {{"Deep Sea", {8, 28, 46}}, {"Dusk", {46, 26, 64}}, {"Foam", {196, 226, 228}}};
        c.gaze_files = {"tismore_greeting.wav", "tismore_hum.wav"};
        t.push_back(c);
    }
    // A light ranger in forest leathers with an auburn ponytail.
    {
        CharacterSpec c;
        c.id = "quillet";
        c.title = "Quillet, Thorn of the Wold";
        c.pal = {rgb(0xd49a72), rgb(0xa16a4c), rgb(0xa8441f), rgb(0x66240c), rgb(0x3f6b3a), rgb(0x23401f),
                 rgb(0x7a5a3a), rgb(0x4a341f), rgb(0xb7bcc2), rgb(0x6c7177), rgb(0xf2d16b), rgb(0x4c5a2a),
                 rgb(0x272f13), rgb(0x5c8a3a), rgb(0x4b3320), rgb(0x2a1b10), rgb(0x17160f)};
        c.build.height = 1450;
        c.build.shoulder = 160; c.build.chest = 146; c.build.waist = 104; c.build.hip = 118;
        c.build.thigh = 56; c.build.knee = 40; c.build.calf = 44; c.build.ankle = 28;
        c.build.neck = 38; c.build.head_w = 82; c.build.head_h = 108;
        c.build.hair = HairStyle::Ponytail;
        c.weapons = {{"dagger", "glow_blade", 1, "equip_blade"}, {"ember_dagger", "flame_blade", 3, "equip_blade"},
                     {"storm_dagger", "blade_lightning", 6, "equip_magic"}};
        c.offhand = {{"pendant", "pendant_sway", 1, "equip_chime"}};
        c.backgrounds = {{"Forest", {20, 40, 22}}, {"Bark", {58, 40, 26}}, {"Dawn", {214, 170, 120}}};
        t.push_back(c);
    }
    // A hulking wanderer with a fur mantle, bare chest and a braided topknot.
    {
        CharacterSpec c;
        c.id = "nomvek";
        c.title = "Nomvek, the Long Walker";
        c.pal = {rgb(0x9a6446), rgb(0x6b4030), rgb(0x1f1713), rgb(0x0c0907), rgb(0x8a5a2b), rgb(0x52331a),
                 rgb(0x5a4a3a), rgb(0x372b20), rgb(0xa9a08e), rgb(0x5f584a), rgb(0xd9742b), rgb(0x6e4a2e),
                 rgb(0x3b2616), rgb(0x7a4b1c), rgb(0x3a2a1e), rgb(0x1e150e), rgb(0x140e0a)};
        c.build.height = 1500;
        c.build.shoulder = 214; c.build.chest = 190; c.build.waist = 148; c.build.hip = 146;
        c.build.thigh = 72; c.build.knee = 52; c.build.calf = 58; c.build.ankle = 36;
        c.build.neck = 54; c.build.head_w = 92; c.build.head_h = 112;
        c.build.bare_chest = true; c.build.hair = HairStyle::Topknot;
        c.weapons = {{"mace", "mace_sway", 1, "equip_metal"}, {"axe", "axe_sway", 2, "equip_metal"}};
        c.offhand = {{"shield", "shield_sway", 1, "equip_wood"}};
        c.backgrounds = {{"Steppe", {92, 74, 42}}, {"Night Fire", {34, 16, 8}}, {"Ash", {80, 80, 78}}};
        t.push_back(c);
    }
    // The bee: golden fur, black bands, glassy wings. Hatches from an egg.
    {
        CharacterSpec c;
        c.id = "korvel";
        c.title = "Korvel";
        c.beast = true;
        c.forms = {"egg", "form_1", "form_3"};
        // skin = fur, hair = dark bands, primary = thorax fur, secondary = abdomen, metal = wing veins,
        // accent = glow, cape = wing membrane, eye = compound eye.
        c.pal = {rgb(0xf2b731), rgb(0xb47a12), rgb(0x2a1d12), rgb(0x120c07), rgb(0xe6a21e), rgb(0x9c5f0e),
                 rgb(0xf5c542), rgb(0xa8760f), rgb(0x8fa9bd), rgb(0x4d6172), rgb(0xffe38a), rgb(0xcfe6f5),
                 rgb(0x8db3cc), rgb(0x1c1a22), rgb(0x3a2a16), rgb(0x1c130a), rgb(0x1a120a)};
        c.backgrounds = {{"Meadow", {60, 90, 40}}, {"Honey", {200, 140, 40}}, {"Hive Dark", {30, 20, 10}}};
        t.push_back(c);
    }
    return t;
}

}  // namespace

double default_master_scale(const CharacterSpec& c, const std::string& form) {
    if (!c.beast) return 0.4;
    if (form == "egg") return 0.35;
    return form == "form_3" ? 0.38 : 0.32;
}

int narrowest_canvas_width(const CharacterSpec& c) {
    double scale = default_master_scale(c, "");
    for (const std::string& form : c.forms) scale = std::min(scale, default_master_scale(c, form));
    return static_cast<int>(std::lround(1200 * scale));
}

const std::vector<CharacterSpec>& characters() {
    static const std::vector<CharacterSpec> table = build_table();
    return table;
}

const CharacterSpec& character(const std::string& id) {
    for (const auto& c : characters())
        if (c.id == id) return c;
    throw std::out_of_range("no demo character " + id);
}

const std::vector<std::pair<std::string, std::string>>& gear_sound_library() {
    static const std::vector<std::pair<std::string, std::string>> lib = {
        {"equip_metal", "equip_metal.wav"}, {"equip_blade", "equip_blade.wav"}, {"equip_wood", "equip_wood.wav"},
        {"equip_cloth", "equip_cloth.wav"}, {"equip_magic", "equip_magic.wav"}, {"equip_chime", "equip_chime.wav"},
        {"equip_buzz", "equip_buzz.wav"},
    };
    return lib;
}

}  // namespace osbn::demo
