#include "ClickOutsideMonitor.h"

#include <QtGui/QMouseEvent>

namespace quorvel {

ClickOutsideMonitor::ClickOutsideMonitor(QObject *parent)
    : QObject(parent)
{
}

ClickOutsideMonitor::~ClickOutsideMonitor()
{
    watch(nullptr);
}

void ClickOutsideMonitor::setCard(QQuickItem *card)
{
    if (m_card == card)
        return;
    QObject::disconnect(m_windowConnection);
    m_card = card;
    if (card)
        m_windowConnection = connect(card, &QQuickItem::windowChanged, this, &ClickOutsideMonitor::watch);
    watch(card ? card->window() : nullptr);
    Q_EMIT cardChanged();
}

void ClickOutsideMonitor::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
}

void ClickOutsideMonitor::watch(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    QObject::disconnect(m_activeConnection);
    m_window = window;
    if (!window)
        return;
    window->installEventFilter(this);
    m_activeConnection = connect(window, &QWindow::activeChanged, this, [this] {
        if (m_enabled && m_window && !m_window->isActive())
            Q_EMIT outside();
    });
}

bool ClickOutsideMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (m_enabled && watched == m_window && event->type() == QEvent::MouseButtonPress && m_card) {
        const auto *press = static_cast<QMouseEvent *>(event);
        const QRectF cardRect = m_card->mapRectToScene(QRectF(0, 0, m_card->width(), m_card->height()));
        if (!m_card->isVisible() || !cardRect.contains(press->scenePosition()))
            Q_EMIT outside();
    }
    // Never consumed: the press goes on to what lies under it.
    return false;
}

} // namespace quorvel
