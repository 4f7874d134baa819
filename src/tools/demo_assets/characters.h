#pragma once
// The cast of the demo set: one row per character with its palette, its build (the silhouette
// the procedural art follows) and its gear. Adding a character or changing a look is an edit
// of this table only.
#include <QColor>

#include <array>
#include <string>
#include <vector>

namespace osbn::demo {

// The character canvas every texture is cut from (crop blocks are in these pixels).
inline constexpr int CANVAS_W = 800;
inline constexpr int CANVAS_H = 1760;
// Where the soles stand on the canvas.
inline constexpr double SOLE_Y = 1728.0;

struct Palette {
    QColor skin, skin_dark;
    QColor hair, hair_dark;
    QColor primary, primary_dark;      // main garment or armour
    QColor secondary, secondary_dark;  // trousers, robe lining, straps
    QColor metal, metal_dark;          // buckles, weapons, pauldrons
    QColor accent;                     // trims, gems, glows
    QColor cape, cape_dark;
    QColor eye;
    QColor boots, boots_dark;
    QColor outline;
};

enum class HairStyle { Short, Long, Ponytail, Topknot };

// Half widths in canvas pixels; heights from the soles up.
struct Build {
    double height = 1480;
    double shoulder = 180, chest = 165, waist = 118, hip = 128;
    double thigh = 62, knee = 44, calf = 48, ankle = 30;
    double neck = 40, head_w = 86, head_h = 112;
    bool robe = false;        // a robe to the ankles instead of trousers
    double robe_hem = 200;
    bool beard = false;
    bool pauldrons = false;
    bool bare_chest = false;  // straps over skin instead of a garment
    HairStyle hair = HairStyle::Short;
};

// One option of a loadout slot; `layer` names the layer kind that draws it.
struct GearItem {
    std::string name;
    std::string layer;
    int level = 1;
    std::string sound;  // a name of the definition's sound library
};

struct BackgroundColor {
    std::string name;
    std::array<int, 3> rgb;
};

struct CharacterSpec {
    std::string id;
    std::string title;
    bool beast = false;
    std::vector<std::string> forms;  // empty for heroes (one definition without a form)
    Palette pal;
    Build build;
    std::vector<GearItem> weapons;   // slot "weapon" (the first is the factory pick)
    std::vector<GearItem> offhand;   // slot "offhand"
    std::vector<BackgroundColor> backgrounds;
    std::vector<std::string> gaze_files;  // voice lines under <id>/sounds/
};

// Default character sizes (master scale) of each definition; the window's canvas is the
// definition's 1200 x 2600 times this.
double default_master_scale(const CharacterSpec& c, const std::string& form);
// The narrowest canvas the character shows at its default sizes (over all its forms), in pixels.
int narrowest_canvas_width(const CharacterSpec& c);

const std::vector<CharacterSpec>& characters();
const CharacterSpec& character(const std::string& id);

// Every sound of the shared gear-sound library (name -> file under interface/gear_sounds/).
const std::vector<std::pair<std::string, std::string>>& gear_sound_library();

}  // namespace osbn::demo
