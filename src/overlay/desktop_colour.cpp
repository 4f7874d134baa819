#include "overlay/desktop_colour.h"

#include "base/log.h"
#include "base/paths.h"
#include "platform/desktop_background.h"

#include <QCoreApplication>
#include <QTimer>

#include <stdexcept>

namespace osbn::overlay {
namespace {

void put16(QByteArray& a, int at, quint16 v) {
    a[at] = char(v & 0xff);
    a[at + 1] = char((v >> 8) & 0xff);
}
void put32(QByteArray& a, int at, quint32 v) {
    for (int i = 0; i < 4; ++i) a[at + i] = char((v >> (8 * i)) & 0xff);
}

platform::DesktopBackground& background_of(const DesktopColourEnv& env) {
    return env.background ? *env.background : platform::root_window_background();
}

}  // namespace

QByteArray background_bitmap(int r, int g, int b) {
    for (int c : {r, g, b}) {
        if (c < 0 || c > 255) throw std::invalid_argument("colour component out of range: " + std::to_string(c));
    }
    constexpr int W = 4, H = 4;
    const int row = W * 3;
    const int pad = (4 - row % 4) % 4;
    const int pixels = (row + pad) * H;
    QByteArray a(54 + pixels, '\0');
    a[0] = 'B';
    a[1] = 'M';
    put32(a, 2, quint32(54 + pixels));
    put32(a, 10, 54);
    put32(a, 14, 40);
    put32(a, 18, W);
    put32(a, 22, H);
    put16(a, 26, 1);
    put16(a, 28, 24);
    put32(a, 30, 0);
    put32(a, 34, quint32(pixels));
    put32(a, 38, 2835);
    put32(a, 42, 2835);
    int at = 54;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            a[at++] = char(b);
            a[at++] = char(g);
            a[at++] = char(r);
        }
        at += pad;
    }
    return a;
}

DesktopColourEnv& desktop_colour_env() {
    static DesktopColourEnv env;
    return env;
}

void set_desktop_background_color(int r, int g, int b) {
    DesktopColourEnv& env = desktop_colour_env();
    try {
        const std::string path = env.bitmap_path.empty() ? paths::user_data_dir() + "/osbn_bg.bmp" : env.bitmap_path;
        const QByteArray bmp = background_bitmap(r, g, b);
        std::string error;
        if (!write_file_atomic(path, std::string_view(bmp.constData(), size_t(bmp.size())), &error)) {
            throw std::runtime_error(error);
        }
        // Remember once what the desktop had, so turning the colour off can give it back.
        if (env.settings_get && env.settings_set) {
            const json saved = env.settings_get(DESKTOP_BACKGROUND_BACKUP_KEY);
            if (saved.is_null()) {
                json backup = json::object();
                backup["kind"] = "x11-root-default";
                if (!env.settings_set(DESKTOP_BACKGROUND_BACKUP_KEY, backup)) {
                    throw std::runtime_error("the previous desktop background could not be recorded");
                }
            }
        }
        auto apply = [r, g, b] {
            std::string err;
            if (background_of(desktop_colour_env()).set_color(r, g, b, &err)) {
                log("[Wallpaper] Background set to rgb(" + std::to_string(r) + ", " + std::to_string(g) + ", " +
                    std::to_string(b) + ")");
            } else {
                log("[Wallpaper] Failed: " + err);
            }
        };
        if (QCoreApplication::instance()) {
            QTimer::singleShot(0, QCoreApplication::instance(), apply);
        } else {
            apply();
        }
    } catch (const std::exception& e) {
        log(std::string("[Wallpaper] Failed: ") + e.what());
    }
}

void restore_desktop_background() {
    DesktopColourEnv& env = desktop_colour_env();
    try {
        if (env.settings_get && env.settings_get(DESKTOP_BACKGROUND_BACKUP_KEY).is_null()) return;
        std::string err;
        if (!background_of(env).restore(&err)) throw std::runtime_error(err);
        if (env.settings_set) env.settings_set(DESKTOP_BACKGROUND_BACKUP_KEY, nullptr);
        log("[Wallpaper] Desktop background restored");
    } catch (const std::exception& e) {
        log(std::string("[Wallpaper] Failed: ") + e.what());
    }
}

}  // namespace osbn::overlay
