// The right-click popup with the four main actions.
#include "overlay/chrome_styles.h"
#include "overlay/input_proxy.h"
#include "overlay/overlay_desk.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace osbn::overlay {

void OverlayDesk::open_context_menu() {
    QWidget* h = _host;
    if (!h) return;
    const double now = _svc.clock();
    if (now - _ctx_last_open < 0.3) return;
    _ctx_last_open = now;
    _close_ctx_popup();

    constexpr int PAD = 8, BTN_W = 140, BTN_H = 35;
    auto* popup = new QFrame(h, floating_window_flags());
    popup->setAttribute(Qt::WA_TranslucentBackground);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName("ctxFrame");
    popup->setStyleSheet("QFrame#ctxFrame { background: transparent; border: none; }");
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(PAD, PAD, PAD, PAD);
    layout->setSpacing(0);
    popup->setFixedSize(BTN_W + 2 * PAD, 4 * BTN_H + 18 + 2 * PAD);

    QPointer<QFrame> guarded(popup);
    auto close_popup = [this, guarded] {
        if (guarded) guarded->close();
        _ctx_popup = nullptr;
        if (_host) _host->removeEventFilter(this);
        if (_input_proxy && _input_proxy->isVisible()) {
            _force_topmost_proxy();
            _input_proxy->raise();
            _input_proxy->_hovered_btn = nullptr;
        }
    };
    auto make_btn = [&](const QString& label, const QString& style, std::function<void()> callback) {
        auto* b = new QPushButton(label, popup);
        b->setFixedSize(BTN_W, BTN_H);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(style);
        connect(b, &QPushButton::clicked, this, close_popup);
        connect(b, &QPushButton::clicked, this, std::move(callback));
        return b;
    };
    const ChromeStyles& st = chrome_styles();
    layout->addWidget(make_btn(QString::fromUtf8("⚔  COMPANIONS"), st.heroes_style_normal, [this] { toggle_drawer(); }));
    layout->addWidget(make_btn(QString::fromUtf8("✦  CONFIG"), st.config_style_normal,
                               [this] { open_config_window_placeholder(); }));
    layout->addWidget(make_btn(QString::fromUtf8("(F10)  LOCK UI"), st.lock_style_normal,
                               [this] { hooks.toggle_mode ? hooks.toggle_mode() : toggle_mode(); }));
    layout->addWidget(make_btn(QString::fromUtf8("✖  EXIT APP"), st.close_style_normal, [this] {
        if (hooks.force_close) hooks.force_close();
    }));

    // Bottom-left corner at the cursor, held inside the work area of the cursor's screen so the
    // popup never opens out of reach near the top or right edge.
    const QPoint cursor = _svc.cursor_pos();
    popup->move(popup_position(cursor, popup->size(), _svc.screens().available_at_or_primary(cursor)));
    popup->show();
    popup->raise();
    _ctx_popup = popup;
    _show_card_topmost(popup);
    popup->installEventFilter(this);
    h->installEventFilter(this);
}

}  // namespace osbn::overlay
