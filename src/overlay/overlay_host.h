#pragma once
// The overlay host: the one translucent OpenGL window that shows the active character. It owns
// the player state, the layer renderers (built from the layer table), the shared animation
// state, the live configuration and the frame pipeline, builds the move-mode chrome and the
// timers, and shuts the program down in order.
//
// Where things live:
//   overlay_host.cpp      construction, layer selection, renderer set, timers, shutdown
//   host_wiring.cpp       links between renderers
//   host_chrome.cpp       move-mode chrome, lore panels and drawer built at construction
//   host_desk.cpp         window modes, placement, docking and events, handed to the desk
//   host_gl.cpp           GL initialisation, supersampled framebuffer, resize, rotated composite
//   host_frame.cpp        the frame: update order, render queue, draw pass, composition
//   host_scale.cpp        master scale, canvas size, scale transitions
//   host_fade.cpp         boot fade-in and the fade-in after a character swap
//   host_live_data.cpp    watched files, visuals and brain-state spells
//   host_painter_spells.cpp  visuals pictures painted over the composed frame
//   host_pacing.cpp       the frame pacer's hooks
//   host_sound_cues.cpp   per-frame sound cue hooks
//   host_loader.cpp       the live-configuration load and the loader's host services
//   host_windows.cpp      the host as the side windows see it (WindowHost, window_parts.h)
#include <QOpenGLWidget>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "animations/general/anim_state.h"
#include "animations/general/gl_objects.h"
#include "animations/general/layer_renderer.h"
#include "base/json_io.h"
#include "character/load_host.h"
#include "overlay/frame_pacing.h"
#include "overlay/host_parts.h"
#include "overlay/render_queue.h"

class QFrame;
class QLabel;
class QPainter;
class QPushButton;
class QPropertyAnimation;
class QTimer;

namespace osbn {
class DataReaderThread;
class OverlaySound;
class OverlaySoundHost;
class DebouncedSettingsWriter;
}  // namespace osbn

namespace osbn::overlay {

using anim::JsonPtr;
using anim::LayerRegistry;
using anim::LayerRenderer;
using anim::RendererPtr;

// Player state handed over by the boot check-in. Level and form keep their JSON form: the
// level may arrive as null or a fraction, the form as null.
struct PlayerInit {
    json level = 1;
    double bond = 1;
    json form = nullptr;
    double temperature = 0;
    bool heating = false;
    long long resource = 0;
    json purchases = nullptr;  // list of item ids, or null
};

// A running brain-state spell.
struct SpellInstance {
    std::string name;
    RendererPtr renderer;
    double start_time = 0;
    json config;
    json raw_config;  // unscaled configuration the scale rebuilds `config` from
};

class OverlayDesk;
class OverlayUI;
class OverlayHost;
struct StatsPlayerState;
// The sounds' view of the host (host_sound_cues.cpp).
std::unique_ptr<osbn::OverlaySoundHost> _make_sound_host(OverlayHost& host);
// The side windows' view of the host (host_windows.cpp).
std::unique_ptr<WindowHost> _make_window_host(OverlayHost& host);

class OverlayHost : public QOpenGLWidget, public character::LoadHost {
    Q_OBJECT
public:
    explicit OverlayHost(const PlayerInit& init = {}, QWidget* parent = nullptr);
    ~OverlayHost() override;

    // The state the definition loader shares with the host (configuration, scale pair, flags).
    character::LiveState live_state;

    // ---- player state ----
    int player_level = 1;
    double player_bond = 1;
    json& player_form{live_state.player_form};
    double player_temperature = 0;
    bool& player_heating{live_state.player_heating};
    long long player_resource = 0;
    json player_purchases = json::array();
    json& player_egg_phase{live_state.player_egg_phase};
    json player_form_by_char = json::object();  // char id -> form id (null allowed)

    // ---- flags ----
    bool& _initial_boot{live_state._initial_boot};
    bool _boot_fadein_done = false;
    std::string& char_id{live_state.char_id};
    double _t0 = 0;
    int render_quality_factor = 2;
    bool is_closing = false;

    // ---- visuals and spells ----
    json visuals = json::object();
    json layers = json::array();
    json assets = json::object();
    json sorted_layers = json::array();
    std::map<std::string, QPixmap> images;
    json last_mode;
    std::map<std::string, double> mode_cooldowns;
    json active_spells = json::object();
    std::vector<SpellInstance> active_fancy_spells;
    std::vector<std::string> loaded_keys;

    // ---- configuration and renderers ----
    JsonPtr& hunter_cfg{live_state.hunter_cfg};  // live, never scaled in place
    JsonPtr scaled_cfg;                          // the one scaled copy every renderer holds
    LayerRegistry layer_renderers;
    LayerRegistry spell_renderers;
    LayerRegistry renderers;
    anim::AnimStatePtr anim_state = std::make_shared<anim::AnimState>();
    std::string active_char_id;
    std::set<std::string> _init_enabled;

    // ---- master scale ----
    std::optional<double>& _target_master_scale{live_state._target_master_scale};
    std::optional<double>& _current_master_scale{live_state._current_master_scale};
    bool& _post_expand_active{live_state._post_expand_active};
    bool& _swap_in_progress{live_state._swap_in_progress};
    bool& _post_swap_pending{live_state._post_swap_pending};
    bool _swap_resizing = false;
    bool _suppress_scale_transition = false;

    // ---- supersampled framebuffer, swap gate ----
    gl::Framebuffer _ssaa_fbo;
    gl::Texture _ssaa_tex;
    gl::Renderbuffer _ssaa_rbo;
    int _ssaa_w = 0, _ssaa_h = 0;
    bool _awaiting_swap_confirm = false;
    std::optional<std::pair<int, int>> _swap_target_wh;
    std::function<void()> _swap_fadein_cb;

    // ---- fades ----
    std::vector<QPointer<QTimer>> _scale_timers;
    int _scale_frames_needed = 0;
    std::function<void()> _scale_fadein_callback;
    std::optional<bool> _boot_fade_ramp_complete;
    QPointer<QPropertyAnimation> _boot_fade_anim;
    std::vector<QPointer<QTimer>> _boot_fade_timers;
    int _skip_shadow_frames = 0;
    std::function<void()> _apply_startup_mode;
    std::optional<double> _vram_before_textures;

    // ---- frame ----
    int _tex_evict_phase = 0;
    std::optional<double> _flower_wind_frame;
    LureFlowerView* _flower_gl = nullptr;
    double _flower_sway_scale = 0.0;
    double _flower_sway_applied = 0.0;
    // The composite program keeps its uniform locations (uTex, uAngle, uPivot, uAspect,
    // uHalfTexel, uOffsetUV), looked up once after linking.
    // After each layer of the queue: whether it left the GL state as the frame expects, naming a
    // layer once when it did not. On in debug builds; tests switch it on.
#ifdef NDEBUG
    bool check_layer_gl_state = false;
#else
    bool check_layer_gl_state = true;
#endif
    std::set<std::string> _gl_state_reported;
    gl::Program _rotblit_prog;
    gl::VertexArray _rotblit_vao;
    gl::Buffer _rotblit_vbo;
    struct ProfileBuf {
        int count = 0;
        double sum_ms = 0, min_ms = 1e9, max_ms = 0, last_print = 0;
    };
    std::optional<ProfileBuf> _profile_buf;
    // The bee's facing for the rotated composite (radians); none: no rotation.
    std::function<double(double t)> body_facing;

    // ---- parts the host owns ----
    OverlayDesk* desk = nullptr;          // window modes, placement, docking, chrome widgets
    std::unique_ptr<OverlayUI> ui;        // mode switch, tabs, chrome visibility, stats panel, tray
    std::unique_ptr<osbn::OverlaySoundHost> _sound_host;
    std::unique_ptr<osbn::OverlaySound> sound;  // character sounds, per-frame cues, voice lines
    std::unique_ptr<WindowHost> _window_host;
    std::unique_ptr<FramePacer> pacer;    // the frame timer and its tick
    QTimer* timer = nullptr;              // the frame timer (no Qt parent; owned here)
    QTimer* stats_timer = nullptr;
    LorePanelPart* yellow_glass = nullptr;
    LorePanelPart* orange_glass = nullptr;
    // The configuration window (null when none, or when it offers no configuration-window part).
    ConfigWindowPart* config_win() const;
    // What the side windows see of the host; every window factory is handed it.
    WindowHost& window_host() { return *_window_host; }

    // ---- live data ----
    DataReaderThread* reader = nullptr;
    DebouncedSettingsWriter* settings_writer = nullptr;
    bool _hunter_reload_pending = false;  // a settings change waits for the button / preview

    // ---- construction stages ----
    void _load_form_cache();
    void _save_form_cache();
    bool _form_cache_unsafe = false;  // an unreadable form cache that could not be kept aside
    void _select_startup_layers();  // _init_enabled
    void _build_renderer_set();     // registry, anim_state, wiring, visuals, config, reader
    void _wire_renderer_dependencies();
    void _build_chrome();
    void _finish_construction();  // timers, flags, window set-up
    void _install_desk_hooks();

    // ---- live configuration (LoadHost) ----
    character::LiveState& live() override { return live_state; }
    void load_hunter_json();
    double get_master_scale();
    json apply_master_scale(const json& cfg, bool scale_scalar = false, double correction_y = 0.0);
    void _apply_current_scale(bool skip_canvas = false) override;
    void _update_canvas_size();
    void _scale_transition() override;
    void _cancel_scale_transition();
    bool _boot_owns_opacity() const;
    void _schedule_settings_write(const std::string& path, const json& data) override;
    void _flush_pending_settings_write();
    void update_window_flags() override;
    void _refresh_efficient_mode() override;
    bool config_window_shown() override;
    void _build_scroll_content(const std::string& tab_filter) override;
    double anim_number(const std::string& key) override;
    void set_anim_flag(const std::string& key, bool value) override;
    std::vector<JsonPtr> renderer_configs() override;

    // ---- fades ----
    void _do_boot_fadein();
    void _boot_fadein_continue();
    void _run_boot_fade();
    void _run_fadein();
    void _arm_swap_fadein();

    // ---- framebuffer ----
    void _ensure_ssaa_fbo();
    void _destroy_ssaa_fbo();
    bool _ensure_rotate_blit();
    bool _draw_rotated_composite(double angle);
    double _update_body_facing(double t);

    // ---- live data and spells ----
    void on_data_received(const json& payload);
    void load_visuals();
    void apply_visuals(const json& v);
    void handle_brain_state(const json& state);
    RendererPtr _load_dynamic_spell(const std::string& mode, const json& cfg);
    void save_visuals_json();
    // Spell pictures of the visuals data, painted with `painter` on the overlay's surface in the
    // canvas's coordinates; finished timed instances leave `active_spells`.
    void draw_spells_qp(QPainter& painter);
    bool draw_spell_instance(QPainter& painter, const std::string& asset_name, const json& cfg, double now,
                             double start_time, double off_x, double off_y, double scale);

    // ---- shutdown ----
    void force_close();
    // The same orderly close without the unsaved-changes question: for a termination request
    // of the session, when nobody is there to answer it (unapplied edits are left unapplied).
    void close_now();
    bool _confirm_unsaved_config();

    // ---- window and chrome (the desk does the work) ----
    void toggle_mode();
    void switch_tab(const std::string& name);
    void _update_border_frame();
    // The body's drawn box as the last frame published it, in window coordinates; nullopt before.
    std::optional<QRect> _visible_box() const;
    void _update_hero_stats();
    void _setup_tray();
    StatsPlayerState _stats_player_state() const;
    bool click_through_mode() const;
    bool display_is_off() const;
    void _reattach_config_window(bool animate = false);
    void _reattach_drawer_window(bool animate = false);
    void _prewarm_config_window();

    // ---- frame pacing and sound cues ----
    void _frame_tick();
    void _audio_check_char_switch();
    void _update_master_volume();
    void _update_background_sound();
    void _update_walk_sound();
    void _update_wing_rubbing_sound();
    void _update_hovering_sound();
    void _update_first_bloom_sound();

    // Frame time of the current frame (seconds since _t0).
    double frame_time() const;
    // Whether the primary mouse button is held (replaceable in tests).
    std::function<bool()> left_button_held;
    // Set false in tests: the close path then leaves the application running.
    static inline bool quit_on_close = true;

signals:
    void request_toggle();
    void request_close();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // One reported failure per renderer (and step) until it recovers.
    std::map<std::string, std::string> _frame_fail_seen;
    std::string _ssaa_fail_key;    // size and factor of the last incomplete framebuffer
    bool _rotblit_failed = false;  // the composite program failed to build; not retried
    bool _sound_err_logged[6] = {};
    void _report_layer_failure(const std::string& who, const std::string& step, const std::string& what);
    void _clear_layer_failure(const std::string& who, const std::string& step);
    FramePacer::Hooks _pacer_hooks();
    void _sync_scale_to_pacer();
    void _sync_scale_from_pacer();
    void _paint_frame();
    void _run_queue(const std::vector<QueueEntry>& queue, double t, std::vector<int>& finished);
    void _release_finished_spells(std::vector<int> finished);
    void _compose(double t);
    bool _painter_spells_pending() const;
    void _paint_painter_spells();
};

// Re-makes the glow cape's cape link from the host's current live configuration.
void rewire_glow_cape(OverlayHost& host);

// Scale-transition timing.
inline constexpr int FADE_OUT_MS = 120;
inline constexpr int FADE_IN_MS = 300;
inline constexpr int FADE_STEPS = 10;
inline constexpr int SCALE_APPLY_DELAY_MS = FADE_OUT_MS + 16;
inline constexpr int SCALE_FRAME_WAIT = 4;

}  // namespace osbn::overlay
