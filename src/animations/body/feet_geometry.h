#pragma once
// Where the feet stand and how they breathe: the feet crop's share of the character's display
// box, moved rigidly with the body's published motion, plus headroom above; and the body's breath
// tuning re-expressed for the feet texture.
#include <optional>

#include "animations/body/body_motion.h"
#include "base/json_io.h"

namespace osbn::body {

// The feet's settings (and the body's that they follow), read once per configuration revision.
// `display` is read per use: the frame lifts it for one frame.
struct FeetSettings {
    bool enabled = false;  // a non-empty feet effect switched on
    Num master_scale;
    Crop feet_crop, body_crop;
    Num pad_top_px;
    Num amplitude, upper_weight, left_right_bias;  // the feet's own, else the body's
    bool crops_present = false;                     // both crop maps non-empty
    Num body_crop_h, feet_crop_h;
    Num rot_pivot_offset_y, rot_pivot_debug;
};
FeetSettings read_feet_settings(const json& cfg);

// The feet quad (headroom included), or absent when the feet effect is missing or off.
// `body_fx`/`body_fy` are the body's published top-left; both must be present to move the feet.
std::optional<Box> feet_geometry(const FeetSettings& s, const json& cfg, double viewport_w, double viewport_h,
                                 std::optional<double> body_fx, std::optional<double> body_fy);
std::optional<Box> feet_geometry(const json& cfg, double viewport_w, double viewport_h,
                                 std::optional<double> body_fx, std::optional<double> body_fy);

// Headroom above the feet in viewport pixels (`pad_top_px` x master scale).
double feet_pad_top_px(const FeetSettings& s);
double feet_pad_top_px(const json& cfg);

struct BreathUniforms {
    double signed_breath = 0.0, amp = 0.0, upper = 0.0, lr = 0.0;
};
// The feet's breath uniforms from the frame's breath value and the feet/body params.
BreathUniforms feet_breath_uniforms(const FeetSettings& s, double breath_signed);
BreathUniforms feet_breath_uniforms(const json& cfg, double breath_signed);

// The rock pivot on the feet's ground line: bottom centre of `g` lifted by rot_pivot_offset_y.
std::pair<double, double> feet_pivot(const FeetSettings& s, const Box& g);
std::pair<double, double> feet_pivot(const json& cfg, const Box& g);

}  // namespace osbn::body
