#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class FocusTimerService;
class GlobalShortcutRegistry;
class MainWindowMeetings;

// The main window toolbar's texts: the focus item by the timer's state, the notetaker item by the meetings.
class MainToolbarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString focusTitle READ focusTitle NOTIFY focusChanged)
    Q_PROPERTY(QString focusSymbol READ focusSymbol NOTIFY focusChanged)
    Q_PROPERTY(QString focusHelp READ focusHelp NOTIFY focusChanged)
    Q_PROPERTY(bool hasNotetaker READ hasNotetaker NOTIFY meetingsChanged)
    Q_PROPERTY(bool hasImminentMeeting READ hasImminentMeeting NOTIFY meetingsChanged)
    Q_PROPERTY(QString notetakerHelp READ notetakerHelp NOTIFY meetingsChanged)

public:
    // Over the app's shared timer, shortcuts and meetings.
    explicit MainToolbarState(QObject *parent = nullptr);
    MainToolbarState(FocusTimerService &focusTimer, GlobalShortcutRegistry &shortcuts, MainWindowMeetings &meetings,
                     QObject *parent = nullptr);

    QString focusTitle() const;
    QString focusSymbol() const;
    QString focusHelp() const;
    bool hasNotetaker() const;
    bool hasImminentMeeting() const;
    QString notetakerHelp() const;

    // Pauses a running timer, else starts or resumes it.
    Q_INVOKABLE void pressFocus();

    // Until the meetings service exists the app has none.
    static MainWindowMeetings &appMeetings();

Q_SIGNALS:
    void focusChanged();
    void meetingsChanged();

private:
    FocusTimerService &m_focusTimer;
    GlobalShortcutRegistry &m_shortcuts;
    MainWindowMeetings &m_meetings;
};

} // namespace quorvel
