#include "overlay/canvas.h"

#include <chrono>
#include <stdexcept>

#include "base/log.h"
#include "assets/pak_loader.h"

namespace osbn::overlay {
namespace {
int g_w = DEFAULT_WIN_WIDTH;
int g_h = DEFAULT_WIN_HEIGHT;
}  // namespace

int WIN_WIDTH() { return g_w; }
int WIN_HEIGHT() { return g_h; }
void set_canvas(int w, int h) {
    g_w = w;
    g_h = h;
}

void load_canvas_from_core(const std::string& core_path) {
    try {
        const QByteArray text = pak::open(core_path, "r");
        const json cfg = parse_json(std::string_view(text.constData(), static_cast<size_t>(text.size())));
        const json& c = cfg.at("canvas");
        const int w = static_cast<int>(c.at("win_width").get<double>());
        const int h = static_cast<int>(c.at("win_height").get<double>());
        if (w <= 0 || h <= 0) throw std::runtime_error("canvas size must be positive");
        set_canvas(w, h);
        osbn::log("[Canvas] Loaded from JSON: " + std::to_string(w) + "x" + std::to_string(h));
    } catch (const std::exception& e) {
        osbn::log("[Canvas] Could not load from JSON: " + std::string(e.what()));
    }
}

double mono_now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double wall_now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace osbn::overlay
