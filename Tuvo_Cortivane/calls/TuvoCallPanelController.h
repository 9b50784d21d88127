#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace quorvel {

class TuvoCallCoordinator;

// The floating call panel's controller as the coordinator drives it: shown for a call outside the
// capture island, hidden when the call goes into the island or closes, fitted to its card. The panel's
// window and card come with the call panel; until then a call has no panel of its own.
class TuvoCallPanelController : public QObject
{
    Q_OBJECT
public:
    explicit TuvoCallPanelController(TuvoCallCoordinator *coordinator, QObject *parent = nullptr);

    TuvoCallCoordinator *coordinator() const { return m_coordinator; }

    // Puts the panel on screen without activating the application (first position or where it was left).
    virtual void show() {}
    // Takes the panel down and remembers its corner.
    virtual void hide() {}
    // The card's content changed: fit the window to it on a later turn.
    virtual void scheduleFit() {}

private:
    QPointer<TuvoCallCoordinator> m_coordinator;
};

} // namespace quorvel
