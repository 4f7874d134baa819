#pragma once
// Runs the pure middle of the load pass on small definitions.
#include <set>
#include <string>

#include "character/load_pass.h"

namespace osbn::test {

struct PassRun {
    osbn::json core = osbn::json::object();
    osbn::json user = osbn::json::object();
    osbn::character::PlayerState player;
    osbn::character::HostFlags flags;
    bool preview = false;
    std::set<std::string> files;  // asset paths that exist
    std::string char_dir = "CH";

    osbn::character::MergeOutput out;
    std::string error;

    PassRun& run() {
        osbn::character::MergeInput in;
        in.core = core;
        in.user = user;
        in.is_live_preview = preview;
        in.player = player;
        in.flags = flags;
        in.char_dir = char_dir;
        in.user_path = "U";
        in.exists = [this](const std::string& p) { return files.count(p) > 0; };
        out = {};
        error.clear();
        try {
            osbn::character::merge_definition(std::move(in), out);
        } catch (const std::exception& e) {
            error = e.what();
        }
        return *this;
    }
    osbn::json& fx(const std::string& name) { return out.core["effects"][name]; }
    bool on(const std::string& name) {
        const auto& e = out.core["effects"][name];
        return e.contains("enabled") && e["enabled"].is_boolean() && e["enabled"].get<bool>();
    }
    int lines_with(const std::string& needle) const {
        int n = 0;
        for (const auto& l : out.lines) n += l.find(needle) != std::string::npos;
        return n;
    }
    bool has_line(const std::string& line) const {
        for (const auto& l : out.lines)
            if (l == line) return true;
        return false;
    }
};

}  // namespace osbn::test
