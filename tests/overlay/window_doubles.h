#pragma once
// Stand-ins for the windows around the overlay (lore panels, drawer, configuration window),
// implementing the parts the host calls and recording every call.
#include "overlay/window_parts.h"

#include <QFrame>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace osbn::test {

// An ORIGINS or CODEX panel: a QFrame, as the real ones are.
class TestLorePanel : public QFrame, public overlay::LorePanelPart {
public:
    using QFrame::QFrame;
    QWidget* widget() override { return this; }
    void load_char(const std::string& id, const std::string& dir, int level) override {
        loads.push_back(id + "|" + dir + "|" + std::to_string(level));
        calls.push_back("load_char");
    }
    void activate() override {
        ++activated;
        calls.push_back("activate");
    }
    void deactivate() override {
        ++deactivated;
        calls.push_back("deactivate");
    }
    void set_codex_form(const json& form) override {
        codex_form = form;
        form_set = true;
        calls.push_back("set_codex_form");
    }
    std::vector<std::string> loads, calls;
    int activated = 0, deactivated = 0;
    json codex_form = "unset";
    bool form_set = false;
};

// A character drawer: a top-level tool window with a background frame and a beast roster.
class TestDrawer : public QWidget, public overlay::DrawerPart {
public:
    explicit TestDrawer(QWidget* parent = nullptr) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
        resize(187, 400);
        frame = new QFrame(this);
    }
    QWidget* widget() override { return this; }
    void set_side(const QString& s) override { sides.push_back(s); }
    void set_standalone() override { ++standalone; }
    void trigger_tear_glow() override { ++tear_glows; }
    void trigger_snap_glow() override { ++snap_glows; }
    QFrame* bg_frame() override { return frame; }
    std::set<std::string> beast_ids() const override {
        if (roster_broken) throw std::runtime_error("roster unreadable");
        return roster;
    }
    void set_load_progress(const std::string& id, int step, int total) override {
        progress.push_back(id + " " + std::to_string(step) + "/" + std::to_string(total));
    }
    void clear_load_progress(const std::string& id) override { progress.push_back(id + " cleared"); }
    void refresh_cards() override { ++refreshes; }
    void select_character(const std::string& id) override { selected = id; }

    QStringList sides;
    int standalone = 0, tear_glows = 0, snap_glows = 0, refreshes = 0;
    QFrame* frame;
    std::set<std::string> roster;
    bool roster_broken = false;
    std::vector<std::string> progress;
    std::string selected;
};

// A configuration window whose APPLY button is enabled while changes are staged. Its
// unsaved-changes card answers `answer` (1 SAVE & CLOSE, 2 DISCARD, 0 CANCEL) and may throw.
class TestConfigWindow : public QWidget, public overlay::ConfigWindowPart {
public:
    explicit TestConfigWindow(QWidget* parent = nullptr) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
        resize(460, 620);
    }
    QWidget* widget() override { return this; }
    bool apply_enabled() const override { return staged; }
    void save_to_file() override {
        if (save_fails) throw std::runtime_error("disk full");
        ++saves;
        if (on_save) on_save();
    }
    int ask_unsaved_changes() override {
        ++asked;
        if (!answer) throw std::runtime_error("no card art");
        return answer();
    }
    void on_close_requested() override {
        ++close_requests;
        hide();
    }
    bool maybe_show_egg_decision(std::optional<QPoint> anchor) override {
        anchors.push_back(anchor);
        return false;
    }
    void build_scroll_content(const std::string& tab) override { rebuilt.push_back(tab); }

    bool staged = true;
    bool save_fails = false;
    int saves = 0, asked = 0, close_requests = 0;
    std::function<void()> on_save;
    std::function<int()> answer = [] { return 0; };
    std::vector<std::optional<QPoint>> anchors;
    std::vector<std::string> rebuilt;
};

}  // namespace osbn::test
