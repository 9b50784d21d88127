#include "MacNoteKeysModifier.h"

#include <QtGui/QKeyEvent>

namespace quorvel {

MacNoteKeysModifier::MacNoteKeysModifier(QObject *parent)
    : QObject(parent)
{
}

MacNoteKeysModifier::~MacNoteKeysModifier()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void MacNoteKeysModifier::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    if (m_target)
        m_target->disconnect(this);
    m_target = target;
    if (target)
        connect(target, &QQuickItem::windowChanged, this, &MacNoteKeysModifier::followWindow);
    followWindow();
    Q_EMIT targetChanged();
}

void MacNoteKeysModifier::setSpaceHandler(const QJSValue &handler)
{
    m_spaceHandler = handler;
    Q_EMIT handlersChanged();
}

void MacNoteKeysModifier::setArrowHandler(const QJSValue &handler)
{
    m_arrowHandler = handler;
    Q_EMIT handlersChanged();
}

void MacNoteKeysModifier::followWindow()
{
    QQuickWindow *window = m_target ? m_target->window() : nullptr;
    if (window == m_window)
        return;
    // At most one monitor: the old window stops being watched before the new one is.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window)
        window->installEventFilter(this);
}

bool MacNoteKeysModifier::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == m_window)
        return handleKeyDown(static_cast<QKeyEvent *>(event));
    if (event->type() == QEvent::ShortcutOverride && watched == m_window && m_target && m_target->isVisible()) {
        auto *key = static_cast<QKeyEvent *>(event);
        QQuickItem *focus = m_window->activeFocusItem();
        if (focus && m_target->isAncestorOf(focus) && readOnlyTextPassesOn(*key, focus)) {
            key->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool MacNoteKeysModifier::readOnlyTextPassesOn(const QKeyEvent &key, const QQuickItem *focus)
{
    // A read-only text claims every shortcut it is asked about; it uses only copying and selecting all.
    if (!focus || !focus->inherits("QQuickTextEdit") || !focus->property("readOnly").toBool())
        return false;
    if (!(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    return !key.matches(QKeySequence::Copy) && !key.matches(QKeySequence::SelectAll);
}

bool MacNoteKeysModifier::handleKeyDown(QKeyEvent *event)
{
    if (!m_window || !m_target || !m_target->isVisible())
        return false;
    if (hasOpenPopup(m_window))
        return false;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (focusTakesKeys(m_window->activeFocusItem()))
        return false;
    switch (event->key()) {
    case Qt::Key_Right:
        return callArrow(+1);
    case Qt::Key_Left:
        return callArrow(-1);
    case Qt::Key_Space:
        return callSpace();
    default:
        return false;
    }
}

bool MacNoteKeysModifier::hasOpenPopup(QQuickWindow *window)
{
    if (!window || !window->contentItem())
        return false;
    for (QQuickItem *child : window->contentItem()->childItems()) {
        if (!child->inherits("QQuickOverlay"))
            continue;
        for (QQuickItem *shown : child->childItems()) {
            // A popup's item belongs to its popup; a tooltip shows beside the pointer and takes no keys.
            if (shown->isVisible() && !(shown->parent() && shown->parent()->inherits("QQuickToolTip")))
                return true;
        }
    }
    return false;
}

bool MacNoteKeysModifier::focusTakesKeys(QQuickItem *focus)
{
    if (!focus)
        return false;
    // A text takes the keys while it takes typing; a read-only one (a summary, a transcript clicked into)
    // leaves them to the page.
    if (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit"))
        return !focus->property("readOnly").toBool();
    if (!focus->inherits("QQuickControl"))
        return false;
    // A control the user reached with the keyboard takes Space; one that got the focus from a click (a
    // tab, a header button, a menu that gave it back) does not: a click leaves the keys with the page.
    switch (Qt::FocusReason(focus->property("focusReason").toInt())) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        break;
    default:
        return false;
    }
    for (QQuickItem *ancestor = focus; ancestor; ancestor = ancestor->parentItem()) {
        if (ancestor->inherits("QQuickItemView") || ancestor->inherits("QQuickTableView"))
            return false;
    }
    return true;
}

bool MacNoteKeysModifier::callSpace()
{
    if (onSpace)
        return onSpace();
    if (m_spaceHandler.isCallable())
        return m_spaceHandler.call().toBool();
    return false;
}

bool MacNoteKeysModifier::callArrow(int step)
{
    if (onArrow)
        return onArrow(step);
    if (m_arrowHandler.isCallable())
        return m_arrowHandler.call({QJSValue(step)}).toBool();
    return false;
}

} // namespace quorvel
