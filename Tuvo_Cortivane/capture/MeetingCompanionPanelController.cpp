/*
 * Keeps at most one companion window together with the session it was built for. Later shows reuse
 * both and ignore their argument; after a close, the next show builds anew.
 */
#include "MeetingCompanionPanelController.h"

#include "MeetingCompanionSession.h"

#include <QtQuick/QQuickWindow>

namespace quorvel {

MeetingCompanionPanelController::MeetingCompanionPanelController(QObject *parent)
    : QObject(parent)
{
}

// Defined here because destroying m_panel needs the full QQuickWindow type, which the header only
// declares.
MeetingCompanionPanelController::~MeetingCompanionPanelController() = default;

void MeetingCompanionPanelController::show(MeetingCompanionSession *session)
{
    if (!m_panel) {
        m_panel = std::make_unique<QQuickWindow>();
        m_panel->setObjectName(QStringLiteral("meetingCompanionPanel"));
        m_panel->setTitle(QStringLiteral("Meeting companion"));
        m_panel->setFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
        m_panel->resize(panelWidth, panelHeight);
        m_session = session;
    }
    m_panel->show();
    m_panel->raise();
}

MeetingCompanionSession *MeetingCompanionPanelController::session() const
{
    return m_session;
}

void MeetingCompanionPanelController::close()
{
    m_session = nullptr;
    if (!m_panel)
        return;
    m_panel->hide();
    // Released first so that m_panel is empty at once; the deletion waits for the event loop, as
    // the window may still be handling the event that led here.
    m_panel.release()->deleteLater();
}

} // namespace quorvel
