#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>

namespace quorvel {

class Clock;
class ClockTimer;
class GlobalShortcutRegistry;
class Preferences;

// What the auto-insert sheet shows and does: whether this process can type for the user (asked at creation and
// at each showing, then every second while the sheet shows, both ways), "Not now" (remembered, so the start-up
// chain offers the sheet no more) and "Done" (remembers nothing).
// It is the start-up chain's sheet ("Not now" writes "dictation.axSetupDismissed"), and what "Enable" on the HUDs
// and "Enable auto-insert" on the page open (through `TextInsertionService::accessibilitySetupRequested`).
class AutoInsertSetupSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool granted READ granted NOTIFY grantedChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QString intro READ intro NOTIFY introChanged)

public:
    static constexpr std::chrono::milliseconds pollInterval{1000};

    struct Collaborators
    {
        std::function<bool()> isProcessTrusted;
        Preferences &defaults;
        Clock &clock;
        GlobalShortcutRegistry &shortcuts;
    };

    // QML's: the text insertion service's trust check, the standard preferences, the system clock.
    explicit AutoInsertSetupSheetState(QObject *parent = nullptr);
    AutoInsertSetupSheetState(Collaborators collaborators, QObject *parent = nullptr);
    ~AutoInsertSetupSheetState() override;

    bool granted() const { return m_granted; }
    bool shown() const { return m_poll != nullptr; }
    // The poll runs only while the sheet is on screen.
    void setShown(bool shown);
    // "Press <start-dictation keys> in any app, …", "—" for the keys when none are set.
    QString intro() const;

    Q_INVOKABLE void notNow();
    Q_INVOKABLE void done();

Q_SIGNALS:
    void grantedChanged();
    void shownChanged();
    void introChanged();
    // Either button: the sheet closes.
    void finished();

private:
    void poll();

    Collaborators m_services;
    bool m_granted;
    std::unique_ptr<ClockTimer> m_poll;
};

} // namespace quorvel
