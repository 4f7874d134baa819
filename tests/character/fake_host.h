#pragma once
// A recording stand-in for the overlay host: records every host call in order.
#include <QDir>
#include <QFile>

#include <map>
#include <string>
#include <vector>

#include "base/json_io.h"
#include "base/log.h"
#include "character/load_host.h"
#include "support/test_support.h"

namespace osbn::test {

struct FakeHost : osbn::character::LoadHost {
    osbn::character::LiveState state;
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, osbn::json>> writes;
    std::map<std::string, double> anim;
    std::map<std::string, bool> flags;
    bool window_shown = false;
    bool fail_rebuild = false;
    std::vector<osbn::character::JsonPtr> renderers;

    osbn::character::LiveState& live() override { return state; }
    void _apply_current_scale(bool skip_canvas) override {
        calls.push_back(skip_canvas ? "apply(skip_canvas)" : "apply");
    }
    void _scale_transition() override { calls.push_back("transition"); }
    void update_window_flags() override { calls.push_back("window_flags"); }
    void _refresh_efficient_mode() override { calls.push_back("efficient"); }
    bool config_window_shown() override { return window_shown; }
    void _build_scroll_content(const std::string& tab) override {
        calls.push_back("rebuild:" + tab);
        if (fail_rebuild) throw std::runtime_error("boom");
    }
    void _schedule_settings_write(const std::string& path, const osbn::json& data) override {
        calls.push_back("write");
        writes.emplace_back(path, data);
    }
    double anim_number(const std::string& key) override {
        auto it = anim.find(key);
        return it == anim.end() ? 0.0 : it->second;
    }
    void set_anim_flag(const std::string& key, bool value) override { flags[key] = value; }
    std::vector<osbn::character::JsonPtr> renderer_configs() override { return renderers; }

    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
};

// Writes `text` to `path` (folders created).
inline void write_text(const QString& path, const std::string& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.data(), static_cast<qint64>(text.size()));
}

// Lines of the log ring that contain `needle`.
inline std::vector<std::string> log_lines_with(const std::string& needle) {
    std::vector<std::string> out;
    const std::string all = osbn::get_recent_log(250);
    size_t start = 0;
    while (start <= all.size()) {
        size_t nl = all.find('\n', start);
        if (nl == std::string::npos) nl = all.size();
        std::string line = all.substr(start, nl - start);
        if (line.find(needle) != std::string::npos) out.push_back(line);
        start = nl + 1;
    }
    return out;
}

}  // namespace osbn::test
