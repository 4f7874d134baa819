#include "overlay/chrome_styles.h"

#include <optional>

namespace osbn::overlay {
namespace {

const char* FONT = "font-family: 'Trajan Pro', 'Palatino Linotype', serif; font-size: 10px; font-weight: 900; "
                   "letter-spacing: 3px;";

QString action_normal(const QString& text, const QString& border, const QString& bright, bool exit) {
    QString pressed_extra = exit ? " border: 1px solid #FF4444; border-radius: 4px;" : "";
    return QString("QPushButton { background-color: rgba(35, 35, 35, 225); color: %1; border: 1px solid %2; "
                   "border-radius: 4px; %4 }\n"
                   "QPushButton:hover { background-color: rgba(55, 55, 55, 235); color: #FFFFFF; border: 1px solid %3; }\n"
                   "QPushButton:pressed { background-color: rgba(25, 25, 25, 240); color: #FFFFFF; margin: 2px;%5 }")
        .arg(text, border, bright, FONT, pressed_extra);
}

QString action_hover(const QString& bright, bool exit) {
    QString s = QString("QPushButton { background-color: rgba(55, 55, 55, 235); color: #FFFFFF; border: 1px solid %1; "
                        "border-radius: 4px; %2 }")
                    .arg(exit ? QString("#FF4444") : bright, FONT);
    if (exit) {
        s += "\nQPushButton:pressed { background-color: rgba(25, 25, 25, 240); color: #FFFFFF; margin: 2px; "
             "border: 1px solid #FF4444; border-radius: 4px; }";
    }
    return s;
}

QString rgba(int r, int g, int b, int a) { return QString("rgba(%1, %2, %3, %4)").arg(r).arg(g).arg(b).arg(a); }

struct C { int r, g, b, a; };
QString rgba(C c) { return rgba(c.r, c.g, c.b, c.a); }

// Three-stop gradient for active and hover looks, two stops for the inactive look.
QString tab_style(C g0, C g1, std::optional<C> g2, C text, C border, C top, int bottom_px, C bottom) {
    QString gradient = g2 ? QString("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:0.15 %2, stop:1 %3)")
                                .arg(rgba(g0), rgba(g1), rgba(*g2))
                          : QString("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)").arg(rgba(g0), rgba(g1));
    return QString("QPushButton { background: %1; color: %2; border: 1px solid %3; border-top: 1px solid %4; "
                   "border-bottom: %5px solid %6; border-top-left-radius: 6px; border-top-right-radius: 6px; "
                   "%7 padding: 0px 10px; }")
        .arg(gradient, rgba(text), rgba(border), rgba(top))
        .arg(bottom_px)
        .arg(rgba(bottom), FONT);
}

ChromeStyles build() {
    ChromeStyles s;
    s.heroes_style_normal = action_normal("rgba(255, 185, 60, 255)", "rgba(160, 80, 0, 100)", "rgba(200, 120, 20, 200)", false);
    s.config_style_normal = action_normal("rgba(0, 220, 255, 255)", "rgba(0, 229, 255, 60)", "rgba(0, 229, 255, 180)", false);
    s.lock_style_normal = action_normal("rgba(220, 220, 240, 255)", "rgba(160, 160, 190, 55)", "rgba(200, 200, 230, 180)", false);
    s.close_style_normal = action_normal("rgba(255, 80, 80, 255)", "rgba(255, 68, 68, 60)", "rgba(255, 68, 68, 180)", true);
    s.heroes_style_hover = action_hover("rgba(200, 120, 20, 200)", false);
    s.config_style_hover = action_hover("rgba(0, 229, 255, 180)", false);
    s.lock_style_hover = action_hover("rgba(200, 200, 230, 180)", false);
    s.close_style_hover = action_hover("rgba(255, 68, 68, 180)", true);

    s.tab_hero_active = tab_style({0, 50, 80, 240}, {0, 35, 60, 220}, C{0, 20, 40, 200}, {0, 230, 255, 255},
                                  {0, 220, 255, 180}, {0, 255, 255, 240}, 2, {0, 220, 255, 230});
    s.tab_hero_inactive = tab_style({0, 25, 45, 240}, {0, 10, 22, 220}, std::nullopt, {0, 150, 180, 235},
                                    {0, 180, 220, 130}, {0, 200, 240, 150}, 1, {0, 180, 220, 130});
    s.tab_hero_hover = tab_style({0, 70, 110, 240}, {0, 50, 85, 220}, C{0, 30, 55, 200}, {140, 245, 255, 255},
                                 {0, 245, 255, 220}, {180, 255, 255, 255}, 2, {0, 245, 255, 255});
    s.tab_extra_active = tab_style({60, 40, 0, 240}, {40, 27, 0, 220}, C{25, 16, 0, 200}, {255, 218, 80, 255},
                                   {220, 170, 30, 180}, {255, 240, 100, 240}, 2, {255, 210, 60, 230});
    s.tab_extra_inactive = tab_style({35, 24, 0, 240}, {15, 10, 0, 220}, std::nullopt, {170, 130, 30, 235},
                                     {200, 160, 20, 130}, {220, 180, 40, 150}, 1, {200, 160, 20, 130});
    s.tab_extra_hover = tab_style({90, 60, 0, 240}, {65, 43, 0, 220}, C{40, 26, 0, 200}, {255, 235, 130, 255},
                                  {255, 220, 60, 220}, {255, 250, 160, 255}, 2, {255, 220, 60, 255});
    s.tab_codex_active = tab_style({0, 70, 50, 240}, {0, 50, 35, 220}, C{0, 30, 20, 200}, {120, 255, 180, 255},
                                   {80, 220, 150, 180}, {140, 255, 200, 240}, 2, {80, 220, 150, 230});
    s.tab_codex_inactive = tab_style({0, 35, 22, 240}, {0, 18, 10, 220}, std::nullopt, {60, 150, 100, 235},
                                     {60, 180, 120, 130}, {80, 200, 140, 150}, 1, {60, 180, 120, 130});
    s.tab_codex_hover = tab_style({0, 90, 65, 240}, {0, 70, 50, 220}, C{0, 45, 30, 200}, {180, 255, 220, 255},
                                  {120, 255, 180, 220}, {180, 255, 220, 255}, 2, {120, 255, 180, 255});
    return s;
}

}  // namespace

const ChromeStyles& chrome_styles() {
    static const ChromeStyles styles = build();
    return styles;
}

}  // namespace osbn::overlay
