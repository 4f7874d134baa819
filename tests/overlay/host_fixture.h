#pragma once
// A plain asset tree with one small character, the layer table served by colour-fill test
// renderers, and helpers to run the event loop.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <functional>

#include "base/json_io.h"
#include "overlay/canvas.h"
#include "overlay/layer_table.h"
#include "overlay/overlay_host.h"
#include "support/test_support.h"
#include "test_renderers.h"

namespace osbn::test {

struct Rgba {
    int r, g, b, a;
};

// The premultiplied RGBA of one pixel, rows counted from the top.
inline Rgba pixel_at(const QImage& img, int x, int y) {
    const QImage p = img.format() == QImage::Format_RGBA8888_Premultiplied
                         ? img
                         : img.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const uchar* px = p.constScanLine(y) + x * 4;
    return {px[0], px[1], px[2], px[3]};
}

// The demo character used by the host tests: canvas 200 x 300, a body box 100 x 150 at the
// bottom centre, a breathing layer (opaque red) and a cape (half-transparent blue, smaller box).
inline json small_character() {
    return json::parse(R"({
      "canvas": {"win_width": 200, "win_height": 300, "body_default_width": 100},
      "display": {"width": 100, "height": 150, "offset_x": 0, "offset_y": 0},
      "effects": {
        "breathing": {"enabled": true, "layer": "breathing", "z": 10, "params": {"r": 1, "g": 0, "b": 0, "a": 1}},
        "cape": {"enabled": true, "layer": "cape", "z": 12,
                 "display": {"width": 40, "height": 40, "offset_x": 60, "offset_y": 200},
                 "params": {"r": 0, "g": 0, "b": 1, "a": 0.5}}
      }
    })");
}

// Writes `core` as the active character's core definition under a fresh asset root.
inline QString write_asset_tree(const json& core, const json& visuals = nullptr) {
    const QString root = fresh_dir("assets");
    QDir().mkpath(root + "/animations/dunmarch");
    write_json_atomic((root + "/animations/dunmarch/core_dunmarch.json").toStdString(), core);
    if (!visuals.is_null()) write_json_atomic((root + "/animations/dunmarch/visuals.json").toStdString(), visuals);
    qputenv("OSBN_ASSET_ROOT", root.toUtf8());
    return root;
}

// Shows the host and runs the start-up's first load and boot fade-in; false when the GL
// surface never became ready.
inline bool boot_host(overlay::OverlayHost& host) {
    host.show();
    if (!pump_until([&] { return host.isValid(); })) return false;
    host._initial_boot = false;
    host.load_hunter_json();
    host._do_boot_fadein();
    return true;
}

struct KindsScope {
    std::vector<overlay::RendererKind> kinds = color_fill_kinds();
    KindsScope() { overlay::set_renderer_kinds_for_test(&kinds); }
    ~KindsScope() { overlay::set_renderer_kinds_for_test(nullptr); }
};

}  // namespace osbn::test
