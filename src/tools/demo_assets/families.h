#pragma once
// The asset families of the demo tree, one writer function each. A later layer kind adds its
// textures and effect keys in the family that owns the character (hero or bee) and its own
// shared files here.
#include <QImage>
#include <QRect>

#include <string>

#include "base/json_io.h"
#include "tools/demo_assets/asset_writer.h"
#include "tools/demo_assets/characters.h"

namespace osbn::demo {

// Exposed parameter block (slider): `ui_key`, `ui_name`, `default`, `min`, `max`.
osbn::json param(const std::string& ui_key, const std::string& ui_name, double def, double lo, double hi);
// The same with the level gate `level` and, when given, the ceiling milestones `level_max`.
osbn::json param_gated(const std::string& ui_key, const std::string& ui_name, double def, double lo, double hi, int level,
                       const std::vector<std::pair<int, double>>& level_max = {});

// Writes the texture of one layer: the canvas picture cut to its opaque bounds (or to `rect`
// when given) under <dir><rel>, and returns the crop box used.
QRect put_layer(AssetWriter& w, const std::string& dir, const std::string& rel, const QImage& canvas_picture, QRect rect = {});

// An effect block drawn by `layer` at `z` with its texture and crop.
osbn::json layer_effect(const std::string& layer, double z, const std::string& texture, const QRect& crop, bool enabled = true);

// Top-level blocks every definition shares: canvas, display, master scale, sound library.
void common_top(osbn::json& def, const CharacterSpec& c, double master_default);
// Breathing and feet parameters with the renderer defaults; `body_crop` places the shoulder zones.
osbn::json breathing_params(const CharacterSpec& c, const QRect& body_crop, QPointF shoulder_l, QPointF shoulder_r);
osbn::json feet_params();
osbn::json shadow_params(double ox, double oy, double strength, double softness, const std::string& strength_key);
osbn::json ambience_effect(const CharacterSpec& c, bool bee);
osbn::json background_colors(const CharacterSpec& c);
// Polygon mask entry of masks.json.
osbn::json mask_entry(const std::vector<std::vector<QPointF>>& polygons);
std::vector<QPointF> rect_polygon(const QRectF& r);

// Families.
void write_interface(AssetWriter& w);
void write_gear_sounds(AssetWriter& w);
void write_character_sounds(AssetWriter& w, const CharacterSpec& c);
void write_hero(AssetWriter& w, const CharacterSpec& c);
// The bee's folders: one form at a time ("egg", "form_1", ...), then what the forms share.
void write_bee_form(AssetWriter& w, const CharacterSpec& c, const std::string& form);
void write_bee_shared(AssetWriter& w, const CharacterSpec& c);

// 16-bit mono PCM WAV bytes of `samples` (-1..1) at `rate` Hz.
QByteArray wav_bytes(const std::vector<double>& samples, int rate);

}  // namespace osbn::demo
