// The host as the side windows see it: player state, the live configuration and its preview,
// window modes, the configuration window's unsaved-changes question, the drawer toggle, and the
// docking flags and checks, all forwarded to the host and its desk.
#include "overlay/overlay_desk.h"
#include "overlay/overlay_host.h"

namespace osbn::overlay {
namespace {

class HostWindowSide final : public WindowHost {
public:
    explicit HostWindowSide(OverlayHost& host) : h(host) {}

    QWidget* overlay_window() override { return &h; }

    std::string char_id() const override { return h.char_id; }
    std::string active_char_id() const override { return h.active_char_id; }
    int player_level() const override { return h.player_level; }
    double player_bond() const override { return h.player_bond; }
    json player_form() const override { return h.player_form; }
    json player_form_by_char() const override { return h.player_form_by_char; }
    double player_temperature() const override { return h.player_temperature; }
    bool player_heating() const override { return h.player_heating; }
    json player_egg_phase() const override { return h.player_egg_phase; }
    long long player_resource() const override { return h.player_resource; }
    json player_purchases() const override { return h.player_purchases; }

    character::JsonPtr hunter_cfg() override { return h.hunter_cfg; }
    json slot_enabled_state() const override { return h.live_state.slot_enabled_state; }
    json slot_available_state() const override { return h.live_state.slot_available_state; }
    void set_preview_user_settings(std::shared_ptr<character::PreviewSettings> preview) override {
        h.live_state.preview_user_settings = std::move(preview);
    }
    void load_hunter_json() override { h.load_hunter_json(); }
    void _apply_current_scale() override { h._apply_current_scale(); }
    void _update_hero_stats() override { h._update_hero_stats(); }

    bool click_through_mode() const override { return h.click_through_mode(); }
    // The loader's copy and the desk's copy of each flag stay equal.
    void set_wallpaper_mode(bool enabled) override {
        h.live_state.wallpaper_mode = enabled;
        h.desk->wallpaper_mode = enabled;
        h.update_window_flags();
        h._refresh_efficient_mode();
    }
    void set_efficient_mode(bool enabled) override {
        h.live_state.efficient_mode = enabled;
        h._refresh_efficient_mode();
    }

    ConfigWindowPart* config_window() override { return h.config_win(); }
    bool _confirm_unsaved_config() override { return h._confirm_unsaved_config(); }
    void toggle_drawer() override { h.desk->toggle_drawer(); }
    bool _config_dark_mode() const override { return _dark; }
    void set_config_dark_mode(bool dark) override { _dark = dark; }

    bool _snapping_enabled() const override { return h.desk->_snapping_enabled; }
    void set_snapping_enabled(bool enabled) override { h.desk->_snapping_enabled = enabled; }
    bool _config_active() const override { return h.desk->_config_active; }
    void set_config_active(bool active) override { h.desk->_config_active = active; }
    bool _config_detached() const override { return h.desk->_config_detached; }
    void set_config_detached(bool detached) override { h.desk->_config_detached = detached; }
    bool _config_on_right() const override { return h.desk->_config_on_right; }
    bool _drawer_detached() const override { return h.desk->_drawer_detached; }
    QTimer* snap_timer() override { return h.desk->snap_timer; }
    void _check_window_snapping(bool force) override { h.desk->_check_window_snapping(force); }
    void _reattach_config_window(bool animate) override { h._reattach_config_window(animate); }

private:
    OverlayHost& h;
    bool _dark = true;
};

}  // namespace

std::unique_ptr<WindowHost> _make_window_host(OverlayHost& host) { return std::make_unique<HostWindowSide>(host); }

}  // namespace osbn::overlay
