#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>

class QQuickWindow;

namespace quorvel {

class MeetingCompanionSession;

// Host of the in-meeting companion panel for one session: a tool window above other windows, empty
// until the companion's views exist. `close` orders it out and drops it.
class MeetingCompanionPanelController : public QObject
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 340;
    static constexpr int panelHeight = 480;

    explicit MeetingCompanionPanelController(QObject *parent = nullptr);
    ~MeetingCompanionPanelController() override;

    // Brings the panel to the front, building it for the session when there is none.
    void show(MeetingCompanionSession *session);
    void close();

    QQuickWindow *panel() const { return m_panel.get(); }
    // The session the panel was built for; none when closed or when the session is gone.
    MeetingCompanionSession *session() const;

private:
    std::unique_ptr<QQuickWindow> m_panel;
    // The coordinator owns the session; a session that goes first leaves this empty.
    QPointer<MeetingCompanionSession> m_session;
};

} // namespace quorvel
