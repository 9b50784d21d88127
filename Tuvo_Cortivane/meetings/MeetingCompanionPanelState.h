#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace quorvel {

class Clock;
class ClockTimer;
class CompanionAttachmentsModel;
class CompanionCaptureReading;
class MeetingCompanionSession;
class NotetakerSettingsStore;

// What the companion's full panel shows and asks: the meeting's title, dot, time and audio warning from the
// capture coordinator and its meeting engine; the recording's controls; the typed notes, attachments and
// refusals of the companion session; the "open automatically" setting. A refusal shows for 4 s on the clock
// unless a newer one replaced it.
class MeetingCompanionPanelState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by MeetingCompanionPanelController")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(bool dotRed READ dotRed NOTIFY changed)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY changed)
    Q_PROPERTY(QString warning READ warning NOTIFY changed)
    Q_PROPERTY(bool controlsEnabled READ recording NOTIFY changed)
    Q_PROPERTY(bool canDiscard READ canDiscard NOTIFY changed)
    Q_PROPERTY(double level READ level NOTIFY changed)
    Q_PROPERTY(double time READ time NOTIFY changed)
    Q_PROPERTY(QString pauseLabel READ pauseLabel NOTIFY changed)
    Q_PROPERTY(QString pauseSymbol READ pauseSymbol NOTIFY changed)
    Q_PROPERTY(QString pauseHelp READ pauseHelp NOTIFY changed)
    Q_PROPERTY(QString stopLabel READ stopLabel NOTIFY changed)
    Q_PROPERTY(QString initialNoteText READ initialNoteText CONSTANT)
    Q_PROPERTY(QString lastActionError READ lastActionError NOTIFY lastActionErrorChanged)
    Q_PROPERTY(bool opensAutomatically READ opensAutomatically WRITE setOpensAutomatically NOTIFY opensAutomaticallyChanged)
    Q_PROPERTY(quorvel::CompanionAttachmentsModel *attachments READ attachments CONSTANT)
    Q_PROPERTY(QString imageCounter READ imageCounter NOTIFY countsChanged)
    Q_PROPERTY(QString fileCounter READ fileCounter NOTIFY countsChanged)
    Q_PROPERTY(QString linkCounter READ linkCounter NOTIFY countsChanged)

public:
    static constexpr std::chrono::milliseconds errorLifetime{4000};

    struct Setup
    {
        QObject *coordinator = nullptr;
        MeetingCompanionSession *session = nullptr;
        NotetakerSettingsStore *notetaker = nullptr;
        Clock *clock = nullptr;
        // Reads the CLIPBOARD selection's text (never PRIMARY) without holding the window's thread; the
        // application's clipboard through the text insertion service when none is given.
        std::function<QCoro::Task<QString>()> readClipboardText;
    };

    explicit MeetingCompanionPanelState(Setup setup, QObject *parent = nullptr);
    // A refusal still on show goes with the panel.
    ~MeetingCompanionPanelState() override;

    QString title() const;
    bool recording() const;
    bool paused() const;
    bool dotRed() const { return recording() && !paused(); }
    QString elapsedText() const;
    QString warning() const;
    // Only a recording or a failed capture can be dropped: one being saved would be saved anyway.
    bool canDiscard() const;
    double level() const;
    double time() const;
    QString pauseLabel() const { return paused() ? QStringLiteral("Resume") : QStringLiteral("Pause"); }
    QString pauseSymbol() const { return paused() ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"); }
    QString pauseHelp() const;
    QString stopLabel() const;
    QString initialNoteText() const { return m_initialNoteText; }
    QString lastActionError() const;
    bool opensAutomatically() const;
    void setOpensAutomatically(bool on);
    CompanionAttachmentsModel *attachments() const { return m_attachments; }
    QString imageCounter() const;
    QString fileCounter() const;
    QString linkCounter() const;

    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void discard();
    Q_INVOKABLE void setNoteText(const QString &text);
    // The link row's Add: a non-blank text goes to the session, which takes or refuses it.
    Q_INVOKABLE void submitLink(const QString &text);
    // The link row opens over a field holding `current`: once the clipboard is read, linkFieldOffered tells
    // what the field is to hold.
    Q_INVOKABLE void offerLinkField(const QString &current);
    // A web address on the clipboard replaces `current`.
    static QString linkFieldText(const QString &clipboard, const QString &current);
    Q_INVOKABLE void addPickedImages(const QList<QUrl> &files);
    Q_INVOKABLE void addDocuments(const QList<QUrl> &files);

Q_SIGNALS:
    void changed();
    // The field's text when the row opened, and what it holds now.
    void linkFieldOffered(const QString &current, const QString &text);
    void lastActionErrorChanged();
    void opensAutomaticallyChanged();
    void countsChanged();

private:
    void followError();
    // Parameters by value: the state may go while the clipboard is read.
    static QCoro::Task<> offerLinkFrom(QPointer<MeetingCompanionPanelState> self,
                                       std::function<QCoro::Task<QString>()> read, QString current);

    Setup m_setup;
    QPointer<MeetingCompanionSession> m_session;
    CompanionCaptureReading *m_capture;
    CompanionAttachmentsModel *m_attachments;
    QString m_initialNoteText;
    QString m_shownError;
    std::unique_ptr<ClockTimer> m_errorClear;
};

} // namespace quorvel
