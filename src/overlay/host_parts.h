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

#include "base/json_io.h"
#include "overlay/window_parts.h"

namespace osbn::overlay {

struct HostParts {
    // The windows, each built for the host's window side (the lore panels as children of its
    // overlay window, the others as top-level windows).
    std::function<LorePanelPart*(WindowHost&)> make_origins_panel;
    std::function<LorePanelPart*(WindowHost&)> make_codex_panel;
    std::function<DrawerPart*(WindowHost&)> make_drawer;
    std::function<ConfigWindowPart*(WindowHost&)> make_config_window;
    std::function<NodeWindowPart*(WindowHost&)> make_node_window;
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
