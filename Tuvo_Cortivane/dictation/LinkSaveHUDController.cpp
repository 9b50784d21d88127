/*
 * Shows the link-save card in a window that exists only while the card is up. show() makes the
 * window if needed, places it above the other bottom cards and raises it; hide() gives it up
 * again. Where a new window would take the keyboard, an error is passed on as a message instead
 * and other phases stay silent.
 */
#include "LinkSaveHUDController.h"

#include "DesktopWorkArea.h"
#include "BottomHudStack.h"
#include "LinkSaveCoordinator.h"
#include "FloatingPanel.h"
#include "ModuleWindow.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQuick/QQuickWindow>

namespace quorvel {

LinkSaveHUDController::LinkSaveHUDController(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
}

LinkSaveHUDController::~LinkSaveHUDController() = default;

QObject *LinkSaveHUDController::coordinatorObject() const
{
    return m_setup.coordinator;
}

int LinkSaveHUDController::bottomOffset() const
{
    // Asked again at each show, so the card moves when it is next shown, not when another card
    // comes or goes. An absent callback counts as not showing.
    return BottomHudStack::linkSaveOffset(m_setup.islandVisible && m_setup.islandVisible(),
                                          m_setup.dictationShowing && m_setup.dictationShowing(),
                                          m_setup.polishShowing && m_setup.polishShowing());
}

void LinkSaveHUDController::show()
{
    // A card already up is only redrawn; a new one would be given the keyboard.
    if (FloatingPanel::mappingTakesKeyboard() && !(m_panel && m_panel->isVisible())) {
        if (m_setup.notifyFailure && m_setup.coordinator->phase() == LinkSaveCoordinator::Phase::error)
            m_setup.notifyFailure(m_setup.coordinator->failureMessage());
        return;
    }
    if (!m_panel) {
        if (!m_setup.engine)
            return;
        m_panel.reset(createModuleWindow(*m_setup.engine, QStringLiteral("Dictation/LinkSaveHUD.qml"),
                                         {{QStringLiteral("hud"), QVariant::fromValue<QObject *>(this)}}));
        if (!m_panel)
            return;
    }
    QPoint where = m_panel->position();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        where = BottomHudStack::origin(DesktopWorkArea::of(*screen), m_panel->size(), bottomOffset());
    FloatingPanel::show(m_panel.get(), where, FloatingPanel::Layer::overFullScreen);
}

// m_panel is empty on return, so a show before the deferred deletion builds a new window.
void LinkSaveHUDController::hide()
{
    if (!m_panel)
        return;
    m_panel->hide();
    // The card's own button may be what asked: the window goes once its handler has returned.
    m_panel.release()->deleteLater();
}

void LinkSaveHUDController::shutDown()
{
    hide();
    // Without an engine a later show() can make no window.
    m_setup.engine = nullptr;
}

} // namespace quorvel
