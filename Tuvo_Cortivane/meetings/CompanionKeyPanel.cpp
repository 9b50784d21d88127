#include "CompanionKeyPanel.h"

#include "PopupPalettes.h"

#include <QtGui/QSurfaceFormat>
#include <QtQuick/QQuickItem>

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
    PopupPalettes::followWindow(this);
}

CompanionKeyPanel::~CompanionKeyPanel()
{
    // Its palette no longer follows into a window going away, and its items leave a scene still there.
    disconnect(m_carry);
    delete m_content;
}

void CompanionKeyPanel::setKeyboardFocusEnabled(bool enabled)
{
    if (m_keyboardFocusEnabled == enabled)
        return;
    m_keyboardFocusEnabled = enabled;
    setFlag(Qt::WindowDoesNotAcceptFocus, !enabled);
}

void CompanionKeyPanel::hold(QQuickItem *content)
{
    content->setParentItem(contentItem());
    content->setParent(this);
    m_content = content;
    // The palette is Qt's private type: it passes as the property's own value, copied role by role.
    const auto carry = [this, content] { setProperty("palette", content->property("palette")); };
    m_carry = connect(content, &QQuickItem::paletteChanged, this, carry);
    carry();
}

} // namespace quorvel
