// ostrebane-demo-assets: writes the synthetic demo asset tree.
//   ostrebane-demo-assets --out <animations folder> [--prune]
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "tools/demo_assets/demo_assets.h"

int main(int argc, char** argv) {
    std::string out;
    bool prune = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--prune") prune = true;
        else {
            std::fprintf(stderr, "usage: %s --out <animations folder> [--prune]\n", argv[0]);
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: %s --out <animations folder> [--prune]\n", argv[0]);
        return 2;
    }
    // Painting needs a GUI application but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        const osbn::demo::Report r = osbn::demo::generate(out, prune);
        for (const auto& e : r.errors) std::fprintf(stderr, "[DemoAssets] %s\n", e.c_str());
        std::printf("[DemoAssets] %zu files in %s: %d written, %d unchanged, %d removed\n", r.files.size(), out.c_str(), r.written,
                    r.unchanged, r.removed);
        return r.errors.empty() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[DemoAssets] failed: %s\n", e.what());
        return 1;
    }
}
