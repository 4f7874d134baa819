#pragma once
// The overlay window's desktop side: window modes and z-order, power and sleep handling,
// efficient mode, the input proxy with dragging and coasting, the saved position, docking and
// snapping of the side windows, the move-mode chrome's widgets and layout, the context menu and
// the two cards. It works on whatever QWidget the overlay host hands it; the host forwards its
// own Qt events here and fills the hooks for what other parts of the program own.
#include "base/json_io.h"
#include "overlay/desk_geometry.h"

#include "overlay/border_frame.h"
#include "overlay/efficient_mode.h"
#include "overlay/input_proxy.h"
#include "overlay/window_parts.h"

#include <QFrame>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <string>

class QPropertyAnimation;
class QAction;
class QMouseEvent;

namespace osbn::overlay {


// Qt flags of the overlay window in click-through or move mode, wallpaper layer or not.
Qt::WindowFlags overlay_window_flags(bool wallpaper);
// Flags of the small windows that must show above the overlay (context popup, cards). On X11 the
// window manager does not stack the overlay, which lies above every window it frames; these
// windows bypass the manager too, so raising them puts them above the overlay.
Qt::WindowFlags floating_window_flags();

// Desktop services, replaceable in tests.
struct DeskServices {
    std::function<bool(unsigned long)> raise_topmost;
    std::function<bool(unsigned long)> lower_to_bottom;
    std::function<std::optional<unsigned long>()> foreground_window;
    std::function<bool(unsigned long)> is_shell_window;
    std::function<std::optional<bool>()> primary_button_down;
    std::function<bool(unsigned long, const QRegion&)> set_input_region;
    std::function<double()> clock;  // monotonic seconds
    std::function<QPoint()> cursor_pos;
    std::function<ScreenSet()> screens;
    std::function<std::optional<bool>()> screensaver_running;

    // The real desktop.
    static DeskServices system();
};

// What the host and the other parts of the program provide. Every hook may be empty.
struct DeskHooks {
    std::function<void()> toggle_mode;              // the move-mode switch (default: OverlayDesk::toggle_mode)
    std::function<void(const QString&)> switch_tab;
    std::function<void()> force_close;
    std::function<void()> update_ui_text;
    std::function<void()> refresh_efficient_mode;  // default: OverlayDesk::_refresh_efficient_mode
    std::function<ConfigWindowPart*()> make_config_window;
    std::function<DrawerPart*()> make_drawer;
    std::function<void()> show_tray_quick_ref;      // default: OverlayDesk::_show_tray_quick_ref
    // Frame pipeline.
    QPointer<QTimer> frame_timer;
    std::function<double()> perf_clock;
    std::function<void(double)> set_frame_clock;        // both _next_frame_time and _last_frame_real_time
    std::function<void(double)> set_next_frame_time;    // sleep recovery
    std::function<void()> make_current;
    // Timers the start-up sequence stores.
    QPointer<QTimer> hotkey_timer;
    QPointer<QTimer> summon_timer;
    // Audio.
    std::function<void()> stop_all_audio;
    std::function<void(const std::string&)> reload_worker;
    std::function<void()> ui_sound_stop_all;
    std::function<void(const std::string&)> ui_sound_reload_worker;
    // The app-wide settings store (app_settings.json).
    std::function<bool(const std::string&, const nlohmann::ordered_json&)> settings_set;
    std::function<nlohmann::ordered_json(const std::string&)> settings_get;
    // The bee's flower window, when there is one.
    std::function<QWidget*()> flower_window;
    // Where the character is drawn, in window coordinates (the body's published box); nullopt
    // before the first frame. Dragging and coasting keep a fifth of it on the screen.
    std::function<std::optional<QRect>()> visible_box;
};

class OverlayDesk : public QObject {
    Q_OBJECT
public:
    explicit OverlayDesk(QWidget* host, DeskServices services = DeskServices::system(), QObject* parent = nullptr);
    ~OverlayDesk() override;

    QWidget* host() const { return _host; }
    DeskServices& services() { return _svc; }
    DeskHooks hooks;

    // Canvas size the box is laid out from.
    int win_width = 1200;
    int win_height = 2600;

    // --- window modes (host flags) ---
    bool click_through_mode = true;
    std::optional<bool> wallpaper_mode;
    bool efficient_mode = true;
    bool _boot_fadein_done = false;
    bool _init_complete = false;
    bool _swap_resizing = false;
    QString active_tab = "hero";

    // --- chrome widgets (created by create_chrome, each may be absent) ---
    QPointer<PremiumBorderFrame> border_frame;
    QPointer<QWidget> yellow_glass, orange_glass;
    QPointer<QPushButton> btn_tab_hero, btn_tab_extra, btn_tab_codex;
    QPointer<StatsPanelWidget> stats_panel;
    QPointer<QLabel> stats_name_label, stats_title_label, stats_body_label;
    QPointer<QLabel> logo_label;
    QPointer<QPushButton> btn_chars, btn_config, btn_done, btn_close;
    bool _btn_done_rebuilt = false;

    // --- side windows and docking ---
    QPointer<QWidget> config_window;
    QPointer<QWidget> drawer_window;
    // Their parts (null while absent, or for a window that offers none).
    ConfigWindowPart* config_part() const { return part_of<ConfigWindowPart>(config_window.data()); }
    DrawerPart* drawer_part() const { return part_of<DrawerPart>(drawer_window.data()); }
    bool _config_active = false, _config_detached = false, _config_on_right = false;
    bool _drawer_active = false, _drawer_detached = false, _drawer_on_right = false;
    bool _auto_moving_config = false, _auto_moving_drawer = false;
    bool _snapping_enabled = true;
    double _last_config_toggle = 0.0, _last_drawer_toggle = 0.0;
    std::set<std::string> _beast_id_set;
    QTimer* snap_timer = nullptr;

    // --- z-order ---
    QTimer* _topmost_timer = nullptr;
    std::optional<unsigned long> _last_foreground_window;
    double _last_raise_time = 0.0;

    // --- input proxy, drag ---
    QPointer<InputProxy> _input_proxy;
    bool _coasting = false;
    bool _dragging_window = false;
    QPoint _window_drag_offset;

    // --- context menu and cards ---
    QPointer<QFrame> _ctx_popup;
    double _ctx_last_open = 0.0;
    double _last_toggle_time = 0.0;
    QPointer<QFrame> _tray_ref_card;
    QPointer<QFrame> _welcome_card;

    // --- power and efficient mode ---
    bool _display_is_off = false;
    bool _efficient_paused = false;
    std::optional<QRect> _pre_pause_geometry;
    QPointer<EfficientModeWatcher> _efficient_watcher;
    static constexpr bool _EFFICIENT_SHRINK_ENABLED = true;
    static constexpr int _EFFICIENT_SHRINK_SIZE = 100;

    // Creates the chrome widgets of the host (frame, lore-panel slots, tabs, stats panel, logo,
    // action buttons), hidden, and lays them out.
    void create_chrome(const QString& char_id);

    // Window modes and z-order.
    void update_window_flags();
    unsigned long _window_id() const;
    void _attach_to_wallpaper_layer();
    void _detach_from_wallpaper_layer();
    void set_wallpaper_mode(bool enabled);
    void on_change_event(QEvent* event);  // the host's changeEvent
    void _force_topmost();
    void _force_topmost_side_windows();
    void _force_topmost_proxy();
    void _reassert_topmost();
    bool _topmost_challenged();
    void _reassert_flower_topmost();
    void _raise_to_top_debounced();
    // The mode switch (F10, tray, lock buttons, context menu).
    void toggle_mode();
    // Shows and hides the chrome for the current mode and tab (used while no hook replaces it).
    void _update_ui_text();

    // Power, sleep and display.
    void _recover_from_sleep();
    void _shutdown_audio_for_power_event();
    void _reload_audible_audio_worker(const std::string& reason = "");
    void _query_initial_display_state();
    void _register_monitor_power_notification();
    // Follows a screen saver found running at launch until it ends (polled once a second).
    void _watch_screensaver_end();
    // Monitor power state reports (0 off, 1 on, 2 dimmed) and suspend/resume, as the native
    // events deliver them.
    void on_monitor_power(unsigned int state);
    void on_suspend();
    void on_resume();
    // Hit test of move mode: whether a global point lies outside the box (passes through).
    bool hit_test_passes_through(QPoint global) const;
    // The source of monitor power states polled once a second (default: DPMS).
    std::function<std::optional<unsigned int>()> monitor_power_source;

    // Efficient mode.
    void set_efficient_mode(bool enabled);
    void _refresh_efficient_mode();
    void _on_efficient_should_pause_changed(bool should_pause);
    void _pause_render_for_efficient_mode();
    void _resume_render_for_efficient_mode();
    bool _pause_allowed_provider() const { return click_through_mode; }
    // Desktop queries the watcher uses (replaceable in tests); set before the watcher exists.
    std::function<EfficientModeWatcher*(QObject* parent)> make_efficient_watcher;

    // Input proxy.
    void _show_input_proxy();
    void _hide_input_proxy();
    void _apply_input_proxy_mask();
    bool _primary_button_physically_down() const;
    int tab_offset() const { return btn_tab_hero ? 30 : 0; }

    // Host's own mouse handlers.
    void host_mouse_press(QMouseEvent* e);
    void host_mouse_move(QMouseEvent* e);
    void host_mouse_release(QMouseEvent* e);

    // Position store.
    QPoint _default_window_pos() const;
    void load_window_position();
    void save_window_position();
    std::string positions_path;  // default: the user-data positions file

    // Docking and snapping.
    void open_config_window_placeholder();
    void _prewarm_config_window();
    void _reattach_config_window(bool animate = false);
    void toggle_drawer();
    void _reattach_drawer_window(bool animate = false);
    void _update_drawer_border(double dx, double snap_dist);
    void _check_window_snapping(bool force = false);
    bool eventFilter(QObject* obj, QEvent* event) override;

    // Layout.
    void _update_border_frame();

    // Context menu and cards.
    void open_context_menu();
    void _show_tray_quick_ref();
    void _show_first_run_welcome();
    // Puts the quick-reference card in its corner, above the welcome card while that is shown.
    void _place_tray_ref_card();

    // Start with the session (tray entry).
    bool _is_startup_enabled() const;
    void _toggle_startup(QAction* action);
    void _update_startup_action(QAction* action) const;
    std::string exe_path;  // default: the program's absolute path

    // Global rectangle of the box.
    QRect box_global() const;
    // The rectangle held on the screen while the window is dragged, coasts or is laid out: the
    // character's visible box within the box, or the whole box while it is not known.
    QRect _screen_clamp_rect() const;

private:
    struct DockAnim {
        bool is_first_move = true;
        QPointer<QPropertyAnimation> anim;
    };
    DockAnim _config_anim, _drawer_anim;
    // Builds the configuration window through its hook; throws when there is none.
    QWidget* build_config_window();
    QPointer<QWidget> _host;
    DeskServices _svc;
    QTimer* _power_poll = nullptr;
    QTimer* _saver_poll = nullptr;
    std::optional<unsigned int> _last_monitor_state;

    void _topmost_call(QWidget* w);
    void _show_card_topmost(QWidget* card);
    // Puts the open context popup and cards back above the overlay after it was raised.
    void _raise_floating_windows();
    void _close_ctx_popup();
    friend class InputProxy;
};

}  // namespace osbn::overlay
