#include "overlay/chrome_styles.h"

#include <optional>

namespace osbn::overlay {
namespace {

const char* FONT = "font-family: 'Trajan Pro', 'Palatino Linotype', serif; font-size: 10px; font-weight: 900; "
                   "letter-spacing: 3px;";
const char* EXIT_RED = "#FF4444";

QString rgba(int r, int g, int b, int a) { return QString("rgba(%1, %2, %3, %4)").arg(r).arg(g).arg(b).arg(a); }

struct C {
    int r, g, b, a;
};
QString rgba(C c) { return rgba(c.r, c.g, c.b, c.a); }

// ---- action buttons: one row per button gives its normal and its hover sheet ----

struct ActionLook {
    QString ChromeStyles::*normal;
    QString ChromeStyles::*hover;
    C text, border, bright;  // text colour, resting border, border under the pointer
    bool exit;               // EXIT APP: red outline while pressed, red border on hover
};

// The pressed look; EXIT APP keeps its red outline while pressed.
QString pressed_block(bool exit) {
    return QString("QPushButton:pressed { background-color: rgba(25, 25, 25, 240); color: #FFFFFF; margin: 2px;%1 }")
        .arg(exit ? QString(" border: 1px solid %1; border-radius: 4px;").arg(EXIT_RED) : QString());
}

QString action_normal(const ActionLook& l) {
    return QString("QPushButton { background-color: rgba(35, 35, 35, 225); color: %1; border: 1px solid %2; "
                   "border-radius: 4px; %4 }\n"
                   "QPushButton:hover { background-color: rgba(55, 55, 55, 235); color: #FFFFFF; border: 1px solid %3; }\n")
               .arg(rgba(l.text), rgba(l.border), rgba(l.bright), FONT) +
           pressed_block(l.exit);
}

QString action_hover(const ActionLook& l) {
    QString s = QString("QPushButton { background-color: rgba(55, 55, 55, 235); color: #FFFFFF; border: 1px solid %1; "
                        "border-radius: 4px; %2 }")
                    .arg(l.exit ? QString(EXIT_RED) : rgba(l.bright), FONT);
    if (l.exit) s += "\n" + pressed_block(true);
    return s;
}

const ActionLook ACTIONS[] = {
    {&ChromeStyles::heroes_style_normal, &ChromeStyles::heroes_style_hover, {255, 185, 60, 255}, {160, 80, 0, 100},
     {200, 120, 20, 200}, false},
    {&ChromeStyles::config_style_normal, &ChromeStyles::config_style_hover, {0, 220, 255, 255}, {0, 229, 255, 60},
     {0, 229, 255, 180}, false},
    {&ChromeStyles::lock_style_normal, &ChromeStyles::lock_style_hover, {220, 220, 240, 255}, {160, 160, 190, 55},
     {200, 200, 230, 180}, false},
    {&ChromeStyles::close_style_normal, &ChromeStyles::close_style_hover, {255, 80, 80, 255}, {255, 68, 68, 60},
     {255, 68, 68, 180}, true},
};

// ---- tabs: active and hover looks have a three-stop gradient and a 2 px bottom edge, the
// inactive look two stops and 1 px ----

struct TabLook {
    QString ChromeStyles::*sheet;
    C g0, g1;
    std::optional<C> g2;
    C text, border, top, bottom;
};

QString tab_style(const TabLook& l) {
    const QString gradient =
        l.g2 ? QString("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:0.15 %2, stop:1 %3)")
                   .arg(rgba(l.g0), rgba(l.g1), rgba(*l.g2))
             : QString("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)").arg(rgba(l.g0), rgba(l.g1));
    return QString("QPushButton { background: %1; color: %2; border: 1px solid %3; border-top: 1px solid %4; "
                   "border-bottom: %5px solid %6; border-top-left-radius: 6px; border-top-right-radius: 6px; "
                   "%7 padding: 0px 10px; }")
        .arg(gradient, rgba(l.text), rgba(l.border), rgba(l.top))
        .arg(l.g2 ? 2 : 1)
        .arg(rgba(l.bottom), FONT);
}

const TabLook TABS[] = {
    {&ChromeStyles::tab_hero_active, {0, 50, 80, 240}, {0, 35, 60, 220}, C{0, 20, 40, 200}, {0, 230, 255, 255},
     {0, 220, 255, 180}, {0, 255, 255, 240}, {0, 220, 255, 230}},
    {&ChromeStyles::tab_hero_inactive, {0, 25, 45, 240}, {0, 10, 22, 220}, std::nullopt, {0, 150, 180, 235},
     {0, 180, 220, 130}, {0, 200, 240, 150}, {0, 180, 220, 130}},
    {&ChromeStyles::tab_hero_hover, {0, 70, 110, 240}, {0, 50, 85, 220}, C{0, 30, 55, 200}, {140, 245, 255, 255},
     {0, 245, 255, 220}, {180, 255, 255, 255}, {0, 245, 255, 255}},
    {&ChromeStyles::tab_extra_active, {60, 40, 0, 240}, {40, 27, 0, 220}, C{25, 16, 0, 200}, {255, 218, 80, 255},
     {220, 170, 30, 180}, {255, 240, 100, 240}, {255, 210, 60, 230}},
    {&ChromeStyles::tab_extra_inactive, {35, 24, 0, 240}, {15, 10, 0, 220}, std::nullopt, {170, 130, 30, 235},
     {200, 160, 20, 130}, {220, 180, 40, 150}, {200, 160, 20, 130}},
    {&ChromeStyles::tab_extra_hover, {90, 60, 0, 240}, {65, 43, 0, 220}, C{40, 26, 0, 200}, {255, 235, 130, 255},
     {255, 220, 60, 220}, {255, 250, 160, 255}, {255, 220, 60, 255}},
    {&ChromeStyles::tab_codex_active, {0, 70, 50, 240}, {0, 50, 35, 220}, C{0, 30, 20, 200}, {120, 255, 180, 255},
     {80, 220, 150, 180}, {140, 255, 200, 240}, {80, 220, 150, 230}},
    {&ChromeStyles::tab_codex_inactive, {0, 35, 22, 240}, {0, 18, 10, 220}, std::nullopt, {60, 150, 100, 235},
     {60, 180, 120, 130}, {80, 200, 140, 150}, {60, 180, 120, 130}},
    {&ChromeStyles::tab_codex_hover, {0, 90, 65, 240}, {0, 70, 50, 220}, C{0, 45, 30, 200}, {180, 255, 220, 255},
     {120, 255, 180, 220}, {180, 255, 220, 255}, {120, 255, 180, 255}},
};

ChromeStyles build() {
    ChromeStyles s;
    for (const ActionLook& l : ACTIONS) {
        s.*l.normal = action_normal(l);
        s.*l.hover = action_hover(l);
    }
    for (const TabLook& l : TABS) s.*l.sheet = tab_style(l);
    return s;
}

}  // namespace

const ChromeStyles& chrome_styles() {
    static const ChromeStyles styles = build();
    return styles;
}

}  // namespace osbn::overlay
