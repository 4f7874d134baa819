#pragma once
// Style texts of the move-mode chrome: the four action buttons (normal and hover looks) and the
// three tab buttons (active, inactive, hover).
#include <QString>

namespace osbn::overlay {

struct ChromeStyles {
    QString heroes_style_normal, config_style_normal, lock_style_normal, close_style_normal;
    QString heroes_style_hover, config_style_hover, lock_style_hover, close_style_hover;
    QString tab_hero_active, tab_hero_inactive, tab_hero_hover;
    QString tab_extra_active, tab_extra_inactive, tab_extra_hover;
    QString tab_codex_active, tab_codex_inactive, tab_codex_hover;
};

// Built once; the texts never change.
const ChromeStyles& chrome_styles();

}  // namespace osbn::overlay
