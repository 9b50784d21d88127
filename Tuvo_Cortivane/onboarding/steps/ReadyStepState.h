#pragma once

#include "onboarding/QuickNoteTrialReducer.h"
#include "SystemAudioProbe.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtGui/QImage>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

class FirstRunState;
struct OnboardingViewServices;

// The wizard's last page: the three shortcuts, the setup summary (permissions, system audio, the calendar),
// the first note with "Open", and the phone app's code for an account known to have no iPhone.
class ReadyStepState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *firstRunState READ firstRunStateObject WRITE setFirstRunState NOTIFY changed)
    Q_PROPERTY(QString dictationKey READ dictationKey NOTIFY changed)
    // What the shortcut sheet's dictation row says it reaches (DictationReachText::title).
    Q_PROPERTY(QString dictationTitle READ dictationTitle NOTIFY changed)
    Q_PROPERTY(bool dictationIsHeld READ dictationIsHeld NOTIFY changed)
    Q_PROPERTY(QString noteShortcut READ noteShortcut NOTIFY changed)
    Q_PROPERTY(QString meetingShortcut READ meetingShortcut NOTIFY changed)
    Q_PROPERTY(QString keysNote READ keysNote NOTIFY changed)
    // Maps of name, status, tone ("green", "orange", "secondary") and action ("connect" or empty).
    Q_PROPERTY(QVariantList setupRows READ setupRows NOTIFY changed)
    // "none", "processing" or "ready".
    Q_PROPERTY(QString noteCard READ noteCard NOTIFY changed)
    Q_PROPERTY(QString noteTitle READ noteTitle NOTIFY changed)
    Q_PROPERTY(bool showsIPhoneCard READ showsIPhoneCard NOTIFY changed)
    Q_PROPERTY(QImage qrImage READ qrImage NOTIFY changed)

public:
    static inline const QString openEntryNotification = QStringLiteral("macOpenEntry");

    struct Row
    {
        QString name;
        QString status;
        QString tone;
        QString action;
        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit ReadyStepState(QObject *parent = nullptr);
    ReadyStepState(OnboardingViewServices &services, QObject *parent = nullptr);

    static QList<Row> rows(bool accessibility, bool microphone, SystemAudioProbe::State systemAudio, bool calendarConnected);
    static QString noteCard(const QuickNoteTrialPhase &phase);
    static bool showsIPhoneCard(std::optional<bool> hasIOSDevice, bool hasImage);

    QObject *firstRunStateObject() const;
    void setFirstRunState(QObject *state);

    QString dictationKey() const;
    QString dictationTitle() const;
    bool dictationIsHeld() const;
    QString noteShortcut() const;
    // Where the keys are changed; where no key reaches the app, where its commands are bound instead.
    QString keysNote() const;
    QString meetingShortcut() const;
    QList<Row> rows() const;
    QVariantList setupRows() const;
    QString noteCard() const;
    QString noteTitle() const;
    bool showsIPhoneCard() const;
    QImage qrImage() const;

    // "Open": asks the wizard to end on the first note.
    Q_INVOKABLE void openNote();
    // "Connect (optional)": forgets a parked reconnect and opens Google's consent page; a failure shows
    // nothing and the button stays.
    Q_INVOKABLE void connectCalendar();

Q_SIGNALS:
    void changed();

private:
    QuickNoteTrialPhase notePhase() const;
    bool calendarConnected() const;

    OnboardingViewServices &m_services;
    QPointer<FirstRunState> m_state;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace quorvel
