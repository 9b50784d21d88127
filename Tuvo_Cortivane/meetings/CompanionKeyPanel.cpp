#include "CompanionKeyPanel.h"

#include <QtGui/QSurfaceFormat>

namespace quorvel {

CompanionKeyPanel::CompanionKeyPanel(QWindow *parent)
    : QQuickWindow(parent)
{
    setObjectName(QStringLiteral("meetingCompanionPanel"));
    setTitle(QStringLiteral("Meeting companion"));
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    // The rounded surface shows the desktop around its corners where a compositor runs.
    QSurfaceFormat surface = format();
    surface.setAlphaBufferSize(8);
    setFormat(surface);
    setColor(Qt::transparent);
}

void CompanionKeyPanel::setKeyboardFocusEnabled(bool enabled)
{
    if (m_keyboardFocusEnabled == enabled)
        return;
    m_keyboardFocusEnabled = enabled;
    setFlag(Qt::WindowDoesNotAcceptFocus, !enabled);
}

} // namespace quorvel
