#pragma once
// A plain widget standing in for the overlay window, and desktop services that record calls.
#include "overlay/overlay_desk.h"

#include <QWidget>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace osbn::test {

struct FakeDesktop {
    std::vector<std::pair<std::string, unsigned long>> calls;  // ("top"|"bottom", window)
    std::optional<unsigned long> foreground = 0UL;
    std::set<unsigned long> shell_windows;  // the desktop and the panels
    bool raise_ok = true, lower_ok = true;
    double now = 1000.0;
    overlay::ScreenSet screens;
    QPoint cursor{500, 500};
    std::optional<bool> button_down = true;
    std::optional<bool> screensaver = false;
    int foreground_reads = 0;

    FakeDesktop() {
        screens.full = {QRect(0, 0, 1920, 1080)};
        screens.available = {QRect(0, 0, 1920, 1040)};
    }

    overlay::DeskServices services() {
        overlay::DeskServices s;
        s.raise_topmost = [this](unsigned long w) {
            calls.emplace_back("top", w);
            return raise_ok;
        };
        s.lower_to_bottom = [this](unsigned long w) {
            calls.emplace_back("bottom", w);
            return lower_ok;
        };
        s.foreground_window = [this] {
            ++foreground_reads;
            return foreground;
        };
        s.is_shell_window = [this](unsigned long w) { return shell_windows.count(w) > 0; };
        s.primary_button_down = [this] { return button_down; };
        s.set_input_region = [](unsigned long, const QRegion&) { return true; };
        s.clock = [this] { return now; };
        s.cursor_pos = [this] { return cursor; };
        s.screens = [this] { return screens; };
        s.screensaver_running = [this] { return screensaver; };
        return s;
    }
    int count(const std::string& kind) const {
        int n = 0;
        for (auto& c : calls) n += c.first == kind;
        return n;
    }
};

// Host widget of canvas 600 x 1000 with the chrome, at (400, 0).
struct DeskRig {
    FakeDesktop fake;
    std::unique_ptr<QWidget> host;
    overlay::OverlayDesk* desk = nullptr;

    explicit DeskRig(bool chrome = true) {
        host = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        host->resize(600, 1032);
        host->move(400, 0);
        desk = new overlay::OverlayDesk(host.get(), fake.services());
        desk->win_width = 600;
        desk->win_height = 1000;
        desk->positions_path = "";
        if (chrome) desk->create_chrome("dunmarch");
    }
};

}  // namespace osbn::test
