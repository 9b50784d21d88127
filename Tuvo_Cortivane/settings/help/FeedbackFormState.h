#pragma once

#include "feedback/FeedbackService.h"
#include "FeedbackFormRules.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvel {

class SupabaseService;

// The help page's feedback form: kind, headline and details cut to their limits as they are typed, the
// send button's state and the one status line beside it, and the submission through the feedback client.
// `canSend` and the status line are pure rules (`FeedbackFormRules`) counting user-perceived characters: the
// headline is cut at 120 and the details at 4,000 without splitting one. The submission through `FeedbackService`
// outlives the page.
class FeedbackFormState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the help page")
    Q_PROPERTY(QVariantList kinds READ kinds CONSTANT)
    Q_PROPERTY(QString kind READ kindName WRITE setKindName NOTIFY kindChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString details READ details NOTIFY detailsChanged)
    Q_PROPERTY(QString titlePrompt READ titlePrompt NOTIFY kindChanged)
    Q_PROPERTY(QString detailsPlaceholder READ detailsPlaceholder NOTIFY kindChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY formChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY formChanged)
    Q_PROPERTY(QString sendTitle READ sendTitle NOTIFY formChanged)
    // "none", "progress" or "label".
    Q_PROPERTY(QString statusKind READ statusKind NOTIFY formChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY formChanged)
    Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY formChanged)
    Q_PROPERTY(bool statusIsWarning READ statusIsWarning NOTIFY formChanged)

public:
    // Answers true for a new report, false for one the server already had; throws to fail.
    using Submitter = std::function<QCoro::Task<bool>(FeedbackService::Kind, QString title, QString body)>;

    // Over the shared feedback client.
    FeedbackFormState(SupabaseService &gateway, QObject *parent = nullptr);
    FeedbackFormState(SupabaseService &gateway, Submitter submit, QObject *parent = nullptr);

    QVariantList kinds() const;
    FeedbackService::Kind kind() const { return m_kind; }
    QString kindName() const { return FeedbackService::rawValue(m_kind); }
    void setKindName(const QString &name);
    QString title() const { return m_title; }
    QString details() const { return m_details; }
    QString titlePrompt() const;
    QString detailsPlaceholder() const;
    const FeedbackSubmitState &state() const { return m_state; }
    bool signedIn() const;
    bool canSend() const;
    bool isSending() const { return m_state.kind == FeedbackSubmitState::Kind::sending; }
    QString sendTitle() const;
    FeedbackStatus status() const;
    QString statusKind() const;
    QString statusText() const { return status().text; }
    QString statusSymbol() const { return status().symbol; }
    bool statusIsWarning() const { return status().tone == FeedbackStatus::Tone::warning; }

    // What the user typed: cut to its limit; a new headline also clears a confirmation or an error.
    Q_INVOKABLE void editTitle(const QString &text);
    Q_INVOKABLE void editDetails(const QString &text);
    // Does nothing while the button would be disabled.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void kindChanged();
    void titleChanged();
    void detailsChanged();
    void formChanged();

private:
    static QCoro::Task<> run(QPointer<FeedbackFormState> form, Submitter submit, FeedbackService::Kind kind,
                             QString title, QString body);
    void setState(FeedbackSubmitState state);
    void finish(std::exception_ptr failure, bool isNew);

    QPointer<SupabaseService> m_gateway;
    Submitter m_submit;
    FeedbackService::Kind m_kind = FeedbackService::Kind::idea;
    QString m_title;
    QString m_details;
    FeedbackSubmitState m_state;
};

} // namespace quorvel
