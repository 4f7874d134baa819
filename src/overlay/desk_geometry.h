#pragma once
// Pure geometry of the overlay's placement: screen clamps, the saved-position rules, docking
// places of the side windows, snapping distances, coasting numbers and the box layout.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace osbn::overlay {

// The desktop's screens: full and available (work area) rectangles, and which is primary.
struct ScreenSet {
    std::vector<QRect> full;
    std::vector<QRect> available;
    int primary = 0;

    // Index of the screen whose full rectangle contains `p`, or -1.
    int screen_at(QPoint p) const;
    QRect primary_available() const;
    // The work area of the screen at `p`, or of the primary screen when no screen holds `p`.
    QRect available_at_or_primary(QPoint p) const;
};

// The screens Qt knows now.
ScreenSet qt_screens();

// Keeps a fifth of the box (frame rectangle `frame` in window coordinates) on the work area `s`
// for a window whose top-left would be `pos`. All four tests use the position before correction.
struct Clamped {
    QPoint pos;
    bool x_corrected = false;
    bool y_corrected = false;
};
Clamped clamp_box_on_screen(QPoint pos, const QRect& frame, const QRect& s);

// Start position centred in the primary work area (a window larger than it starts at its corner).
QPoint default_window_pos(const QRect& primary_available, int win_w, int win_h);

// Whether a saved top-left lies close enough to a work area to be used: by the rule
// x in [A.left - win_w, A.right], y in [A.top - win_h, A.bottom] of some screen's work area
// (every screen is tried, not only the primary one).
bool saved_position_usable(QPoint pos, const ScreenSet& screens, int win_w, int win_h);

// Position written on save: unchanged while the window's centre lies on a screen, otherwise
// pulled so that the centre is 100 px inside the primary work area.
QPoint position_to_save(QPoint pos, QSize window, const ScreenSet& screens);

// Configuration window docking beside the box (global rectangle `box`).
struct ConfigDock {
    bool on_right;
    QPoint target;
};
ConfigDock config_dock(const QRect& box, const QRect& work_area, QSize window, bool on_right);

// The drawer's docked rectangle: flush against the box, on the side opposite the config window.
QRect drawer_dock_rect(const QRect& box, int drawer_w, bool config_on_right);

// Which side of the box a docked window occupies (margin 20 px); nullopt when neither.
enum class Side { Left, Right };
std::optional<Side> occupied_side(int window_x, const QRect& box);

// Snapping of a floating window at x to its docking places right_x / left_x; an occupied side is
// infinitely far. Returns the chosen side when the nearer place is under `snap_dist`, and the
// best distance (for the drawer's border) in `best`.
std::optional<Side> snap_side(int x, int right_x, int left_x, std::optional<Side> occupied, double snap_dist,
                              double* best = nullptr);

// The floating drawer's border style by its distance from the nearest free docking place.
QString drawer_border_style(double dx, double snap_dist, bool config_on_right);

// Drag velocity and coasting numbers.
struct Velocity {
    double x = 0.0, y = 0.0;
};
inline constexpr double MAX_FLICK = 6000.0;
inline constexpr double COAST_THRESHOLD = 80.0;
inline constexpr double RELEASE_STALENESS = 0.08;
inline constexpr double COAST_FACTOR = 0.4;
inline constexpr double DECEL = 0.78;
inline constexpr int FRAME_MS = 16;
inline constexpr double MIN_SPEED = 12.0;

// One velocity sample: returns the smoothed velocity (unchanged when dt <= 1 ms).
Velocity sample_velocity(Velocity old, QPoint last_pos, QPoint pos, double dt);
// The release decision: the coast's start velocity, or nullopt when the window does not coast.
std::optional<Velocity> coast_start(Velocity drag, double since_last_sample);
// One coast tick: decays `v` and gives the whole-pixel step; nullopt when the coast ends.
std::optional<QPoint> coast_tick(Velocity& v);

// The box layout of the move-mode chrome for a canvas of win_w x win_h.
struct BoxLayout {
    QRect box;
    QRect tab_hero, tab_extra, tab_codex;
    QPoint stats_panel;
    QPoint logo;
    QRect btn_chars, btn_config, btn_done, btn_close;
};
BoxLayout box_layout(int win_w, int win_h, int logo_w);

// Top-left for a popup whose bottom-left sits at the cursor, held inside the work area.
QPoint popup_position(QPoint cursor, QSize popup, const QRect& work_area);

}  // namespace osbn::overlay
