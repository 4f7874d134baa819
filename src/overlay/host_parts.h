#pragma once
// Windows and services the overlay host creates or calls but that live in areas built after it
// (lore panels, character drawer, configuration window, captures, audio worker). The program
// installs their factories and hooks at start-up (host_parts()); an uninstalled part is simply
// absent, and every host path that uses one tolerates that.
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/json_io.h"

namespace osbn::overlay {

class OverlayHost;

// ORIGINS and CODEX glass panels: children of the host.
class LorePanel : public QWidget {
public:
    using QWidget::QWidget;
    virtual void load_char(const std::string& char_id, const std::string& char_dir, int player_level) = 0;
    // The player form the host stamps on the CODEX panel before loading (null: none).
    virtual void set_codex_form(const json& /*form*/) {}
};

// The configuration window as the host's shutdown path sees it.
class ConfigWindow : public QWidget {
public:
    using QWidget::QWidget;
    // Whether it has an APPLY button at all, and whether that button is enabled (staged changes).
    virtual bool has_apply_button() const { return true; }
    virtual bool apply_enabled() const = 0;
    // The APPLY write. Throws when the settings file cannot be written.
    virtual void save_to_file() = 0;
    // Rebuilds one tab of its content ("armory") after the loader changed what it shows.
    virtual void build_scroll_content(const std::string& /*tab_filter*/) {}
};

struct HostParts {
    std::function<LorePanel*(OverlayHost&)> make_origins_panel;
    std::function<LorePanel*(OverlayHost&)> make_codex_panel;
    std::function<QWidget*(OverlayHost&)> make_drawer;  // implements DrawerDockable
    std::function<QWidget*(OverlayHost&)> make_config_window;  // implements ConfigWindow
    // Modal unsaved-changes card over `parent`: 1 SAVE & CLOSE, 2 DISCARD, 0 CANCEL.
    std::function<int(QWidget* parent)> ask_unsaved_changes;
    std::function<void()> stop_render_capture;
    std::function<void()> save_launcher_snapshot;
    std::function<void()> shutdown_audio_worker;
    // Shows an error to the user (the save of SAVE & CLOSE failed).
    std::function<void(QWidget* parent, const std::string& text)> show_error;
};

HostParts& host_parts();

}  // namespace osbn::overlay

namespace osbn::overlay {

// The lure-flower window as the frame sees it.
class LureFlowerView {
public:
    virtual ~LureFlowerView() = default;
    virtual bool isVisible() const = 0;
    // The flower's wind scalar now, on its own clock.
    virtual double current_wind() const = 0;
    // Locks the wind warp to `w`; nullopt releases it.
    virtual void set_wind(std::optional<double> w) = 0;
};

}  // namespace osbn::overlay
