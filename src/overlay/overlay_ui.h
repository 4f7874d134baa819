#pragma once
// The overlay host's chrome behaviour: the switch between click-through and move mode, the hero,
// ORIGINS and CODEX tabs, what the move-mode chrome shows for each mode and tab (with the tab
// icons painted in colour or grey), the stats panel's content and the tray icon with its menu.
// It acts on the widgets and flags of the overlay's desk (overlay_desk.h) and plugs itself in
// through the desk's hooks.
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "base/json_io.h"

class QAction;
class QMenu;
class QPushButton;
class QSystemTrayIcon;

namespace osbn::overlay {

class OverlayDesk;
class OverlayUI;

// Keeps an icon tab button transparent whatever style is pushed onto it and paints its icon in
// colour while its tab is active, in grey otherwise.
class TabAnimLock : public QObject {
public:
    static constexpr double NORMAL_SCALE = 0.95;
    static constexpr double ACTIVE_SCALE = 1.0;

    TabAnimLock(QPushButton* btn, const QString& css, const QPixmap& pix_color, const QPixmap& pix_grey,
                const QString& tab_name, OverlayUI* overlay, QObject* parent = nullptr);
    void _sync_to_active();
    bool eventFilter(QObject* obj, QEvent* ev) override;

    QPointer<QPushButton> _btn;
    QString _css;
    QPixmap _pix_color, _pix_grey, _pix_beast, _pix_beast_grey;
    QString _tab_name;
    OverlayUI* _overlay;
    bool _reasserting = false;

private:
    void _paint();
};

// The transparent style of an icon tab button.
extern const char* const TAB_TRANSPARENT_CSS;

// A greyscale copy (alpha kept): grey = trunc((R*0.299 + G*0.587) + B*0.114).
QPixmap _to_greyscale(const QPixmap& pixmap);

// The player's progression as the stats panel reads it (absent fields take the panel's defaults).
struct StatsPlayerState {
    std::string active_char_id;
    std::optional<long long> level, bond;
    std::optional<std::string> form;
    std::optional<double> temperature;
    std::optional<bool> heating;
    std::optional<long long> egg_phase;
    std::optional<long long> resource;
};

class OverlayUI : public QObject {

public:
    explicit OverlayUI(OverlayDesk& desk, QObject* parent = nullptr);

    OverlayDesk& desk() { return _desk; }

    // What the host provides (each may be empty).
    std::function<StatsPlayerState()> player_state;
    std::function<const json&()> hunter_cfg;
    std::function<void()> force_close;  // the application exit
    std::function<void()> update_canvas_size;
    std::function<void()> update_border_frame;  // default: the desk's layout

    // ---- move-mode switch ----
    void toggle_mode();
    void _maybe_prompt_egg_decision();
    // ---- tabs ----
    void switch_tab(const QString& tab_name);
    // ---- chrome visibility and tab icons ----
    void _update_ui_text();
    TabAnimLock* _install_tab_icon(QPushButton* btn, const QString& png_name, const QString& tab_name);
    QPointer<TabAnimLock> _hero_style_lock, _extra_style_lock, _codex_style_lock;
    bool _hero_tab_icon_set = false, _extra_tab_icon_set = false, _codex_tab_icon_set = false;
    QString active_char_id() const;
    // ---- stats panel ----
    void _update_hero_stats();
    QString _get_form_label(const QString& form_id);
    static std::pair<QString, QString> _bond_tier(long long bond);
    static QString _power_color(long long power, bool is_beast);
    std::optional<QString> _stats_cache_key;
    std::map<std::string, std::map<std::string, QString>> _form_label_cache;
    // ---- tray ----
    void _setup_tray();
    void _on_tray_activated(int reason);  // QSystemTrayIcon::ActivationReason
    QPointer<QSystemTrayIcon> _tray;
    QMenu* _tray_menu = nullptr;
    double _last_tray_click = 0.0;  // monotonic seconds

    // Replaceable in tests: the monotonic clock (default: the desk's).
    std::function<double()> clock;

private:
    OverlayDesk& _desk;
};

// The rich text of the stats panel's rows (exposed for tests).
struct StatsRow {
    QString label, value, style;
};

}  // namespace osbn::overlay
