#pragma once

#include "meetings/MeetingBotGateway.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace quorvel {

class NotificationCenter;
class RecordingConsentGate;

// The Send Notetaker sheet: a pasted Google Meet, Zoom or Teams link and an optional title go, after the
// recording consent, to the backend, which sends the meeting bot. Only a link that reads as one of the
// three is ever sent. Each presentation starts again with empty fields (`reset`).
class SendNotetakerSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString meetingURL READ meetingURL WRITE setMeetingURL NOTIFY changed)
    Q_PROPERTY(QString customTitle READ customTitle WRITE setCustomTitle NOTIFY changed)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString successDetail READ successText NOTIFY changed)
    Q_PROPERTY(bool hasSucceeded READ hasSucceeded NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    // The recognised platform's name for the badge; empty while the link is not recognised.
    Q_PROPERTY(QString platformName READ platformName NOTIFY changed)

public:
    using CreateRecallBot =
        std::function<QCoro::Task<MeetingBotGateway::CreateRecallBotResult>(QString meetingUrl, std::optional<QString> title)>;

    struct Backend
    {
        CreateRecallBot createRecallBot;
        RecordingConsentGate *consent = nullptr;
        NotificationCenter *notifications = nullptr;
    };

    static inline const QString notAMeetingLink = QStringLiteral("URL doesn't look like a Meet, Zoom, or Teams link.");
    static inline const QString reusedBot = QStringLiteral(
        "You're already recording this meeting — we reused the notetaker that's on its way instead of sending a second one.");
    static inline const QString meetingBotServiceName = QStringLiteral("Recall.ai");

    explicit SendNotetakerSheetState(QObject *parent = nullptr);

    // The app's backend: the shared meeting-bot gateway, consent gate and notification centre. Used when
    // no other was set by the time the first request goes out.
    static Backend appBackend();
    void setBackend(Backend backend) { m_backend = std::move(backend); }

    QString meetingURL() const { return m_meetingURL; }
    void setMeetingURL(const QString &url);
    QString customTitle() const { return m_customTitle; }
    void setCustomTitle(const QString &title);
    bool isSubmitting() const { return m_isSubmitting; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString errorText() const { return m_errorMessage.value_or(QString()); }
    bool hasError() const { return m_errorMessage.has_value(); }
    const std::optional<QString> &successDetail() const { return m_successDetail; }
    QString successText() const { return m_successDetail.value_or(QString()); }
    bool hasSucceeded() const { return m_successDetail.has_value(); }
    bool canSend() const;
    QString platformName() const;

    // The send button: refuses an unrecognised link, else sends behind the recording-consent gate.
    Q_INVOKABLE void submit();
    // A new presentation: empty fields, no error, no success card.
    Q_INVOKABLE void reset();

    static QString successDetailFor(const MeetingBotGateway::CreateRecallBotResult &result);
    static QString errorMessageFor(const std::exception_ptr &error);

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<> send(QPointer<SendNotetakerSheetState> self, QString link, std::optional<QString> title);

    Backend m_backend;
    QString m_meetingURL;
    QString m_customTitle;
    bool m_isSubmitting = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_successDetail;
    // Grows at every reset: a reply for an earlier presentation is not shown in this one.
    quint64 m_presentation = 0;
};

} // namespace quorvel
