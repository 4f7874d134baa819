#pragma once
// The windows around the overlay (configuration window, character drawer, ORIGINS and CODEX
// panels, resource-node window) and the overlay host meet only through these interfaces: each
// window implements its part, and the host hands every window a WindowHost. Neither side knows
// the other's class, so the windows can be built, and tested, apart from the host.
#include <QObject>
#include <QPoint>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/json_io.h"
#include "character/load_host.h"

class QFrame;
class QTimer;
class QWidget;

namespace osbn::overlay {

class ConfigWindowPart;

// What the windows may call on the overlay host. Everything runs on the GUI thread.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    // The overlay window: parent of the lore panels; its geometry gives the drawer its side.
    virtual QWidget* overlay_window() = 0;

    // ---- player state, as the game server last reported it ----
    virtual std::string char_id() const = 0;
    virtual std::string active_char_id() const = 0;
    virtual int player_level() const = 0;
    virtual double player_bond() const = 0;
    virtual json player_form() const = 0;          // null: no form
    virtual json player_form_by_char() const = 0;  // character id -> form id (null allowed)
    virtual double player_temperature() const = 0;
    virtual bool player_heating() const = 0;
    virtual json player_egg_phase() const = 0;  // null until a load derives it
    virtual long long player_resource() const = 0;
    virtual json player_purchases() const = 0;  // list of owned item ids

    // ---- live configuration ----
    // The live merged configuration (null before the first load). The effect switches write
    // `enabled` or `_anim_frozen` of an effect in place and then call _apply_current_scale().
    virtual character::JsonPtr hunter_cfg() = 0;
    virtual json slot_enabled_state() const = 0;    // slot -> bool
    virtual json slot_available_state() const = 0;  // slot -> bool
    // The live preview: staged settings the next load uses instead of the file; null clears it.
    // Setting it rebuilds nothing by itself.
    virtual void set_preview_user_settings(std::shared_ptr<character::PreviewSettings> preview) = 0;
    virtual void load_hunter_json() = 0;
    virtual void _apply_current_scale() = 0;
    virtual void _update_hero_stats() = 0;

    // ---- window modes ----
    virtual bool click_through_mode() const = 0;
    virtual void set_wallpaper_mode(bool enabled) = 0;
    virtual void set_efficient_mode(bool enabled) = 0;

    // ---- the configuration window and the drawer ----
    virtual ConfigWindowPart* config_window() = 0;  // null until it is built
    // Asks about unapplied configuration changes: true = go on, false = the user cancelled.
    virtual bool _confirm_unsaved_config() = 0;
    virtual void toggle_drawer() = 0;
    // The configuration window's dark-mode flag, kept on the host between windows (true at first).
    virtual bool _config_dark_mode() const = 0;
    virtual void set_config_dark_mode(bool dark) = 0;

    // ---- docking and snapping ----
    virtual bool _snapping_enabled() const = 0;
    virtual void set_snapping_enabled(bool enabled) = 0;
    virtual bool _config_active() const = 0;
    virtual void set_config_active(bool active) = 0;
    virtual bool _config_detached() const = 0;
    virtual void set_config_detached(bool detached) = 0;
    virtual bool _config_on_right() const = 0;
    virtual bool _drawer_detached() const = 0;
    virtual QTimer* snap_timer() = 0;  // runs the snapping check while a side window floats
    virtual void _check_window_snapping(bool force) = 0;
    virtual void _reattach_config_window(bool animate) = 0;
};

// Every side window is a Qt widget of its own kind (QWidget, QFrame, ...).
class WindowPart {
public:
    virtual ~WindowPart() = default;
    virtual QWidget* widget() = 0;
};

// The per-character configuration window, as the host uses it.
class ConfigWindowPart : public WindowPart {
public:
    // Whether it has an APPLY button, and whether that button is enabled (changes are staged).
    virtual bool has_apply_button() const { return true; }
    virtual bool apply_enabled() const = 0;
    // The APPLY write. Throws when the settings file cannot be written.
    virtual void save_to_file() = 0;
    // The modal unsaved-changes card over this window: 1 SAVE & CLOSE, 2 DISCARD, 0 CANCEL (also
    // when dismissed otherwise).
    virtual int ask_unsaved_changes() = 0;
    // The close flow: may ask the user and keep the window open.
    virtual void on_close_requested() = 0;
    // Opens the egg decision when one is pending, at the screen point `anchor_global` when given;
    // true when it was shown.
    virtual bool maybe_show_egg_decision(std::optional<QPoint> anchor_global) = 0;
    // Rebuilds one page of its content ("armory") after a load changed what it shows.
    virtual void build_scroll_content(const std::string& tab_filter) = 0;
};

// The character drawer, as the host's docking and character switch use it.
class DrawerPart : public WindowPart {
public:
    // Docked on `side` ("left" or "right"), or floating free.
    virtual void set_side(const QString& side) = 0;
    virtual void set_standalone() = 0;
    virtual void trigger_tear_glow() = 0;
    virtual void trigger_snap_glow() = 0;
    // The background frame whose border shows how near a floating drawer is to its place.
    virtual QFrame* bg_frame() = 0;
    // The character ids of the beast roster. Throws when the roster cannot be read.
    virtual std::set<std::string> beast_ids() const = 0;
    // The load bar on a character's card while the live character switches to it.
    virtual void set_load_progress(const std::string& char_id, int step, int total) = 0;
    virtual void clear_load_progress(const std::string& char_id) = 0;
    virtual void refresh_cards() = 0;
    virtual void select_character(const std::string& target_id) = 0;
};

// The ORIGINS and CODEX glass panels: children of the overlay window.
class LorePanelPart : public WindowPart {
public:
    virtual void load_char(const std::string& char_id, const std::string& char_dir, int player_level) = 0;
    // Its tab became the active one: build the content.
    virtual void activate() = 0;
    // Another tab is active: stop narration and let the content go.
    virtual void deactivate() = 0;
    // The player form stamped on the CODEX panel before loading (null: none); ORIGINS ignores it.
    virtual void set_codex_form(const json& /*form*/) {}
};

// One resource-node star. Shared: a holder's reference stays valid after the window dropped it,
// and a vanish begun later shows in it.
struct StarEntry {
    std::string type = "star";
    double x = 0, y = 0;  // centre, global screen pixels
    double size = 150.0;
    std::array<double, 3> color{1.0, 0.98, 0.85};
    double born = 0;  // monotonic seconds
    double life = 60.0;
    std::optional<std::string> tag;
    std::optional<double> vanish_t0, vanish_dur;
};

// The resource-node window (a top-level window without parent), as the host uses it.
class NodeWindowPart : public WindowPart {
public:
    // Shows a new star, dropping the one shown.
    virtual std::shared_ptr<StarEntry> add_star(double x, double y, double size, std::array<double, 3> color,
                                                double life, std::optional<std::string> tag) = 0;
    // The star shown when it is a resource node, else null.
    virtual std::shared_ptr<StarEntry> active_resource() = 0;
    // Starts the fade-out of the star shown (once).
    virtual void begin_vanish(double dur) = 0;
    virtual void clear() = 0;
};

// The part a widget implements, or null (no widget, or a widget of another kind).
template <class Part>
Part* part_of(QObject* widget) {
    return dynamic_cast<Part*>(widget);
}

}  // namespace osbn::overlay
