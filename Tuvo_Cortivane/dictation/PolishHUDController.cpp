/*
 * Shows the polish card in a window made on demand and given up when hidden, and supplies the card
 * with its fallback headline and paste hint. Both texts come from the dictation card's controller,
 * so the two cards word the same fallback alike. Where a new window would take the keyboard, the
 * outcome goes out through the notify callback instead.
 */
#include "PolishHUDController.h"

#include "DesktopWorkArea.h"
#include "DictationHUDController.h"
#include "BottomHudStack.h"
#include "dictation/PolishCoordinator.h"
#include "FloatingPanel.h"
#include "ModuleWindow.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQuick/QQuickWindow>

namespace quorvel {

PolishHUDController::PolishHUDController(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
    // The coordinator must be set: it is used here and in the methods below without a check.
    connect(m_setup.coordinator, &PolishCoordinator::phaseChanged, this, &PolishHUDController::coordinatorChanged);
}

PolishHUDController::~PolishHUDController() = default;

QObject *PolishHUDController::coordinatorObject() const
{
    return m_setup.coordinator;
}

QString PolishHUDController::fallbackHeadline() const
{
    const auto reason = m_setup.coordinator->fallbackReason();
    // Empty while the coordinator has no fallback reason.
    return reason ? DictationHUDController::headlineFor(*reason) : QString();
}

QString PolishHUDController::pasteHint() const
{
    // Without the callback, Ctrl+V is taken as the paste key.
    return DictationHUDController::pasteHintFor(m_setup.copiedPasteChord ? m_setup.copiedPasteChord() : PasteChord::ctrlV,
                                                QStringLiteral(" the polished text"));
}

void PolishHUDController::enableAutoInsert()
{
    // The card is dismissed first, so it is closing before the settings open.
    m_setup.coordinator->dismiss();
    if (m_setup.openAccessibilitySettings)
        m_setup.openAccessibilitySettings();
}

void PolishHUDController::show()
{
    // A card already up is only redrawn; a new one would be given the keyboard.
    if (FloatingPanel::mappingTakesKeyboard() && !(m_panel && m_panel->isVisible())) {
        if (!m_setup.notify)
            return;
        // Only a copied fallback and an error are worth words without a card; the other phases
        // return silently.
        if (m_setup.coordinator->phase() == PolishCoordinator::Phase::copiedFallback)
            m_setup.notify(fallbackHeadline(), pasteHint());
        else if (m_setup.coordinator->phase() == PolishCoordinator::Phase::error)
            m_setup.notify(m_setup.coordinator->failureMessage(), {});
        return;
    }
    if (!m_panel) {
        if (!m_setup.engine)
            return;
        m_panel.reset(createModuleWindow(*m_setup.engine, QStringLiteral("Dictation/PolishHUD.qml"),
                                         {{QStringLiteral("hud"), QVariant::fromValue<QObject *>(this)}}));
        if (!m_panel)
            return;
    }
    QPoint where = m_panel->position();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // Only the island and the dictation card count here. The link-save card adds this one to
        // its own offset, so counting it here too would make each wait on the other.
        const int offset = BottomHudStack::polishOffset(m_setup.islandVisible && m_setup.islandVisible(),
                                                        m_setup.dictationShowing && m_setup.dictationShowing());
        where = BottomHudStack::origin(DesktopWorkArea::of(*screen), m_panel->size(), offset);
    }
    FloatingPanel::show(m_panel.get(), where, FloatingPanel::Layer::overFullScreen);
}

// Safe to repeat: once the window is given up, a second call returns at once.
void PolishHUDController::hide()
{
    if (!m_panel)
        return;
    m_panel->hide();
    // The card's own button may be what asked: the window goes once its handler has returned.
    m_panel.release()->deleteLater();
}

void PolishHUDController::shutDown()
{
    // The window goes before the engine pointer is cleared, and no later show() can make another.
    hide();
    m_setup.engine = nullptr;
}

} // namespace quorvel
