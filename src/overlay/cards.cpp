// The quick-reference card shown on every return to click-through mode, and the first-run card.
#include "base/log.h"
#include "assets/pak_loader.h"
#include "overlay/overlay_desk.h"
#include "base/log_once.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace osbn::overlay {
namespace {

const char* LOGO = "animations/interface/ostrebane_logo.png";

QPixmap find_logo() {
    QPixmap pix;
    try {
        pix = pak::load_pixmap(LOGO);
    } catch (...) {
        osbn::log_caught_once("[Logo] ", "loading the logo from the pack");
        pix = QPixmap();
    }
    if (pix.isNull()) {
        const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(LOGO);
        if (QFileInfo::exists(file)) pix.load(file);
    }
    return pix;
}

QFrame* new_card(int width) {
    auto* card = new QFrame(nullptr, floating_window_flags());
    card->setAttribute(Qt::WA_TranslucentBackground);
    card->setFixedWidth(width);
    return card;
}

QFrame* inner_frame_of(QFrame* card, QVBoxLayout** inner, QMargins margins, int spacing) {
    auto* outer = new QVBoxLayout(card);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(card);
    frame->setStyleSheet("QFrame { background: rgba(6, 8, 12, 245); border: 1px solid rgba(126, 159, 232, 100); "
                         "border-radius: 8px; }");
    *inner = new QVBoxLayout(frame);
    (*inner)->setContentsMargins(margins);
    (*inner)->setSpacing(spacing);
    outer->addWidget(frame);
    return frame;
}

QLabel* label(const QString& text, const QString& style) {
    auto* l = new QLabel(text);
    l->setStyleSheet("background: transparent; border: none; " + style);
    return l;
}

QFrame* separator() {
    auto* f = new QFrame;
    f->setFixedHeight(1);
    f->setStyleSheet("background: rgba(126,159,232,25); border: none;");
    return f;
}

QPixmap tray_icon_16() {
    const QString rel = "animations/interface/ostrebane.ico";
    const QStringList dirs = {QCoreApplication::applicationDirPath(),
                              QFileInfo(QCoreApplication::arguments().value(0)).absolutePath()};
    for (const QString& dir : dirs) {
        const QString file = QDir(dir).filePath(rel);
        if (!QFileInfo::exists(file)) continue;
        QIcon icon(file);
        if (icon.isNull()) return {};
        QPixmap pix = icon.pixmap(64, 64);
        if (pix.isNull()) return {};
        return pix.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return {};
}

}  // namespace

void OverlayDesk::_show_card_topmost(QWidget* card) {
    if (card && _svc.raise_topmost) _svc.raise_topmost(static_cast<unsigned long>(card->winId()));
}

void OverlayDesk::_show_tray_quick_ref() {
    if (_tray_ref_card) {
        _tray_ref_card->hide();
        _tray_ref_card->deleteLater();
    }
    _tray_ref_card = nullptr;
    QFrame* card = new_card(320);
    _tray_ref_card = card;
    QVBoxLayout* inner = nullptr;
    inner_frame_of(card, &inner, QMargins(18, 12, 18, 12), 6);
    const QString font = "font-family: 'Segoe UI', sans-serif; ";

    const QPixmap logo = find_logo();
    if (!logo.isNull()) {
        auto* l = label("", "");
        l->setPixmap(logo.scaledToWidth(200, Qt::SmoothTransformation));
        l->setAlignment(Qt::AlignCenter);
        inner->addWidget(l);
    } else {
        auto* l = label("Ostrebane", "color: rgba(126, 159, 232, 255); " + font +
                                         "font-size: 13px; font-weight: 700; letter-spacing: 4px;");
        l->setAlignment(Qt::AlignCenter);
        inner->addWidget(l);
    }
    inner->addSpacing(4);
    auto* title = label("QUICK REFERENCE", "color: rgba(160, 175, 185, 160); " + font +
                                               "font-size: 8px; font-weight: 600; letter-spacing: 3px;");
    title->setAlignment(Qt::AlignCenter);
    inner->addWidget(title);
    inner->addWidget(separator());
    inner->addSpacing(2);

    const QPixmap icon = tray_icon_16();
    struct Row {
        QString key, desc;
        bool icon;
    };
    for (const Row& row : {Row{"F10", "Enter or leave Config Mode", false},
                           Row{"Tray icon", "Right-click for all controls", true},
                           Row{"Settings", "Wallpaper mode, Armory, Motion", false}}) {
        auto* h = new QHBoxLayout;
        h->setSpacing(6);
        auto* key = label(row.key, "color: rgba(126, 159, 232, 200); " + font + "font-size: 10px; font-weight: 700;");
        key->setFixedWidth(65);
        h->addWidget(key);
        if (row.icon && !icon.isNull()) {
            auto* ic = label("", "");
            ic->setFixedSize(16, 16);
            ic->setPixmap(icon);
            h->addWidget(ic);
            h->addSpacing(2);
        }
        auto* desc = label(row.desc, "color: rgba(170, 185, 200, 200); " + font + "font-size: 10px;");
        desc->setWordWrap(true);
        h->addWidget(desc);
        inner->addLayout(h);
    }
    inner->addSpacing(2);
    auto* button = new QPushButton("Understood");
    button->setFixedHeight(28);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet("QPushButton { background: rgba(126, 159, 232, 15); color: rgba(126, 159, 232, 200); "
                          "border: 1px solid rgba(126, 159, 232, 60); border-radius: 4px; " + font +
                          "font-size: 10px; } QPushButton:hover { background: rgba(126,159,232,30); }");
    inner->addWidget(button);
    card->adjustSize();

    _place_tray_ref_card();

    QPointer<QFrame> guarded(card);
    auto close_card = [this, guarded] {
        if (guarded) {
            guarded->hide();
            guarded->deleteLater();
        }
        if (_tray_ref_card == guarded) _tray_ref_card = nullptr;
    };
    connect(button, &QPushButton::clicked, this, close_card);
    QTimer::singleShot(10000, this, [guarded, close_card] {
        if (guarded && guarded->isVisible()) close_card();
    });
    card->show();
    card->raise();
    _show_card_topmost(card);
}

void OverlayDesk::_place_tray_ref_card() {
    QFrame* card = _tray_ref_card;
    if (!card) return;
    const QRect a = _svc.screens().primary_available();
    QRect r(QPoint(a.right() - card->width() - 20, a.bottom() - card->height() - 20), card->size());
    // Both cards sit in the same corner: the short-lived reference card stands above the welcome
    // card rather than over half of it.
    if (_welcome_card && _welcome_card->isVisible() && r.intersects(_welcome_card->geometry()))
        r.moveBottom(std::max(a.top() + r.height() - 1, _welcome_card->geometry().top() - 12));
    card->move(r.topLeft());
}

void OverlayDesk::_show_first_run_welcome() {
    if (_welcome_card) {
        _welcome_card->raise();
        return;
    }
    QFrame* card = new_card(430);
    _welcome_card = card;
    QVBoxLayout* inner = nullptr;
    inner_frame_of(card, &inner, QMargins(24, 16, 24, 16), 7);
    const QString font = "font-family: 'Segoe UI', sans-serif; ";

    const QPixmap logo = find_logo();
    if (!logo.isNull()) {
        auto* l = label("", "");
        l->setPixmap(logo.scaledToWidth(230, Qt::SmoothTransformation));
        l->setAlignment(Qt::AlignCenter);
        inner->addWidget(l);
    }
    inner->addSpacing(2);
    auto* title = label(QString::fromUtf8("WELCOME — QUICK START"),
                        "color: rgba(160, 175, 185, 170); " + font + "font-size: 9px; font-weight: 600; letter-spacing: 3px;");
    title->setAlignment(Qt::AlignCenter);
    inner->addWidget(title);
    inner->addWidget(separator());
    inner->addSpacing(3);
    auto* intro = label(QString::fromUtf8("Ostrebane starts locked to the desktop — clicks pass through the companion "
                                          "until Config Mode is entered."),
                        "color: rgba(170, 185, 200, 210); " + font + "font-size: 11px;");
    intro->setWordWrap(true);
    inner->addWidget(intro);
    inner->addSpacing(6);

    auto* f10 = new QFrame;
    f10->setStyleSheet("QFrame { background: rgba(126, 159, 232, 22); border: 1px solid rgba(126, 159, 232, 160); "
                       "border-radius: 6px; }");
    auto* f10_row = new QHBoxLayout(f10);
    f10_row->setContentsMargins(14, 10, 14, 10);
    f10_row->setSpacing(8);
    const QString press_style = "color: rgba(200, 214, 235, 235); " + font + "font-size: 14px; font-weight: 600;";
    f10_row->addStretch(1);
    f10_row->addWidget(label("Press", press_style));
    auto* cap = new QLabel("F10");
    cap->setAlignment(Qt::AlignCenter);
    cap->setStyleSheet("color: #F2C48A; " + font +
                       "font-size: 14px; font-weight: 800; letter-spacing: 1px; background: rgba(242, 196, 138, 26); "
                       "border: 1px solid rgba(242, 196, 138, 170); border-radius: 11px; padding: 2px 12px 3px 12px;");
    f10_row->addWidget(cap);
    f10_row->addWidget(label("to Enter Config Mode", press_style));
    f10_row->addStretch(1);
    inner->addWidget(f10);
    inner->addSpacing(6);
    inner->addWidget(label("Within Config Mode:", "color: rgba(150, 165, 180, 180); " + font +
                                                      "font-size: 10px; font-weight: 600; letter-spacing: 1px;"));
    struct Row {
        QString key, colour, desc;
    };
    for (const Row& row : {Row{QString::fromUtf8("⚔ COMPANIONS"), "rgba(255, 185, 60, 235)", "Invoke Ostrebane's Hero or Beast"},
                           Row{"(F10) LOCK UI", "rgba(220, 220, 240, 235)",
                               QString::fromUtf8("Lock the interface — clears the blue panel beneath the companion")},
                           Row{QString::fromUtf8("✖ EXIT APP"), "rgba(255, 80, 80, 235)", "Close Ostrebane"}}) {
        auto* h = new QHBoxLayout;
        h->setSpacing(8);
        auto* key = label(row.key, "color: " + row.colour + "; " + font + "font-size: 11px; font-weight: 700;");
        key->setFixedWidth(110);
        h->addWidget(key, 0, Qt::AlignTop);
        auto* desc = label(row.desc, "color: rgba(170, 185, 200, 205); " + font + "font-size: 11px;");
        desc->setWordWrap(true);
        h->addWidget(desc, 1);
        inner->addLayout(h);
    }
    inner->addSpacing(6);
    auto* check = new QCheckBox("Don't show this again");
    check->setCursor(Qt::PointingHandCursor);
    check->setStyleSheet("QCheckBox { color: rgba(150, 165, 180, 190); " + font +
                         "font-size: 10px; spacing: 6px; background: transparent; border: none; }"
                         " QCheckBox::indicator { width: 13px; height: 13px; border: 1px solid rgba(126, 159, 232, 90); "
                         "border-radius: 3px; background: rgba(126, 159, 232, 10); }"
                         " QCheckBox::indicator:checked { background: rgba(126, 159, 232, 170); }");
    inner->addWidget(check);
    inner->addSpacing(2);
    auto* button = new QPushButton("Understood");
    button->setFixedHeight(30);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet("QPushButton { background: rgba(126, 159, 232, 15); color: rgba(126, 159, 232, 210); "
                          "border: 1px solid rgba(126, 159, 232, 60); border-radius: 4px; " + font +
                          "font-size: 11px; } QPushButton:hover { background: rgba(126,159,232,30); }");
    inner->addWidget(button);
    card->adjustSize();

    const QRect a = _svc.screens().primary_available();
    card->move(a.right() - card->width() - 40, a.bottom() - card->height() - 40);

    QPointer<QFrame> guarded(card);
    QPointer<QCheckBox> box(check);
    connect(button, &QPushButton::clicked, this, [this, guarded, box] {
        if (box && box->isChecked()) {
            try {
                if (!hooks.settings_set) throw std::runtime_error("no settings store");
                hooks.settings_set("welcome_shown", true);
            } catch (const std::exception& e) {
                log(std::string("[Welcome] flag save failed (non-fatal): ") + e.what());
            }
        }
        if (guarded) {
            guarded->hide();
            guarded->deleteLater();
        }
        _welcome_card = nullptr;
    });
    card->show();
    card->raise();
    _show_card_topmost(card);
    _place_tray_ref_card();
}

}  // namespace osbn::overlay
