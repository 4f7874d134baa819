// The chrome's style texts, exactly as the buttons receive them.
#include <gtest/gtest.h>

#include <set>

#include "overlay/chrome_styles.h"

using osbn::overlay::chrome_styles;
using osbn::overlay::ChromeStyles;

TEST(ChromeStyles, SheetsAsTheButtonsGetThem) {
    struct Case {
        const char* name;
        QString ChromeStyles::*sheet;
        const char* text;
    };
    const Case cases[] = {
        {"lock_style_normal", &ChromeStyles::lock_style_normal,
         "QPushButton { background-color: rgba(35, 35, 35, 225); color: rgba(220, 220, 240, 255); border: 1px solid rgba(160, 160, 190, 55); border-radius: 4px; font-family: 'Trajan Pro', 'Palatino Linotype', serif; font-size: 10px; font-weight: 900; letter-spacing: 3px; }\n"
         "QPushButton:hover { background-color: rgba(55, 55, 55, 235); color: #FFFFFF; border: 1px solid rgba(200, 200, 230, 180); }\n"
         "QPushButton:pressed { background-color: rgba(25, 25, 25, 240); color: #FFFFFF; margin: 2px; }"},
        {"close_style_normal", &ChromeStyles::close_style_normal,
         "QPushButton { background-color: rgba(35, 35, 35, 225); color: rgba(255, 80, 80, 255); border: 1px solid rgba(255, 68, 68, 60); border-radius: 4px; font-family: 'Trajan Pro', 'Palatino Linotype', serif; font-size: 10px; font-weight: 900; letter-spacing: 3px; }\n"
         "QPushButton:hover { background-color: rgba(55, 55, 55, 235); color: #FFFFFF; border: 1px solid rgba(255, 68, 68, 180); }\n"
         "QPushButton:pressed { background-color: rgba(25, 25, 25, 240); color: #FFFFFF; margin: 2px; border: 1px solid #FF4444; border-radius: 4px; }"},
        {"config_style_hover", &ChromeStyles::config_style_hover,
         "QPushButton { background-color: rgba(55, 55, 55, 235); color: #FFFFFF; border: 1px solid rgba(0, 229, 255, 180); border-radius: 4px; font-family: 'Trajan Pro', 'Palatino Linotype', serif; font-size: 10px; font-weight: 900; letter-spacing: 3px; }"},
        {"close_style_hover", &ChromeStyles::close_style_hover,
         "QPushButton { background-color: rgba(55, 55, 55, 235); color: #FFFFFF; border: 1px solid #FF4444; border-radius: 4px; font-family: 'Trajan Pro', 'Palatino Linotype', serif; font-size: 10px; font-weight: 900; letter-spacing: 3px; }\n"
         "QPushButton:pressed { background-color: rgba(25, 25, 25, 240); color: #FFFFFF; margin: 2px; border: 1px solid #FF4444; border-radius: 4px; }"},
        {"tab_hero_active", &ChromeStyles::tab_hero_active,
         "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgba(0, 50, 80, 240), stop:0.15 rgba(0, 35, 60, 220), stop:1 rgba(0, 20, 40, 200)); color: rgba(0, 230, 255, 255); border: 1px solid rgba(0, 220, 255, 180); border-top: 1px solid rgba(0, 255, 255, 240); border-bottom: 2px solid rgba(0, 220, 255, 230); border-top-left-radius: 6px; border-top-right-radius: 6px; font-family: 'Trajan Pro', 'Palatino Linotype', serif; font-size: 10px; font-weight: 900; letter-spacing: 3px; padding: 0px 10px; }"},
        {"tab_codex_inactive", &ChromeStyles::tab_codex_inactive,
         "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgba(0, 35, 22, 240), stop:1 rgba(0, 18, 10, 220)); color: rgba(60, 150, 100, 235); border: 1px solid rgba(60, 180, 120, 130); border-top: 1px solid rgba(80, 200, 140, 150); border-bottom: 1px solid rgba(60, 180, 120, 130); border-top-left-radius: 6px; border-top-right-radius: 6px; font-family: 'Trajan Pro', 'Palatino Linotype', serif; font-size: 10px; font-weight: 900; letter-spacing: 3px; padding: 0px 10px; }"},
    };
    for (const Case& c : cases) EXPECT_EQ(chrome_styles().*c.sheet, QString::fromUtf8(c.text)) << c.name;
}

TEST(ChromeStyles, EverySheetIsItsOwn) {
    const ChromeStyles& s = chrome_styles();
    const std::set<QString> all = {s.heroes_style_normal, s.config_style_normal, s.lock_style_normal, s.close_style_normal,
                                   s.heroes_style_hover, s.config_style_hover, s.lock_style_hover, s.close_style_hover,
                                   s.tab_hero_active, s.tab_hero_inactive, s.tab_hero_hover, s.tab_extra_active,
                                   s.tab_extra_inactive, s.tab_extra_hover, s.tab_codex_active, s.tab_codex_inactive,
                                   s.tab_codex_hover};
    EXPECT_EQ(all.size(), 17u);
    for (const QString& sheet : all) EXPECT_TRUE(sheet.startsWith("QPushButton { ")) << sheet.toStdString();
}
