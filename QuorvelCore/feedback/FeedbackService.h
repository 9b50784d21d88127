#pragma once

#include "support/QuorvelError.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SupabaseService;

enum class FeedbackErrorKind { invalid, notSignedIn, rateLimited, server };

// What the help page shows when a report does not go through. Only notSignedIn is raised here; the other
// cases belong to the type for the page's own use.
class FeedbackError : public KindedError<FeedbackErrorKind>
{
public:
    static FeedbackError invalid(QString message) { return FeedbackError(FeedbackErrorKind::invalid, std::move(message)); }
    static FeedbackError notSignedIn()
    {
        return FeedbackError(FeedbackErrorKind::notSignedIn, QStringLiteral("Sign in to send feedback."));
    }
    static FeedbackError rateLimited()
    {
        return FeedbackError(FeedbackErrorKind::rateLimited,
                             QStringLiteral("You've sent a lot today \u2014 try again tomorrow."));
    }
    static FeedbackError server()
    {
        return FeedbackError(FeedbackErrorKind::server, QStringLiteral("That didn't go through. Please try again."));
    }

private:
    using KindedError::KindedError;
};

// Sends the user's ideas and problem reports to the feedback portal (through the backend's
// "feedback-auth" and "feedback-submit" functions), keeping the portal token in memory only and only for
// the user it was fetched for. Runs on the UI thread; the service outlives its calls (the shared one lives
// for the run).
class FeedbackService
{
public:
    enum class Kind { idea, issue };

    explicit FeedbackService(SupabaseService &supabase);

    // Over the shared gateway; built once on first use (threads racing share one), never released.
    static FeedbackService &shared();

    static QList<Kind> allKinds() { return {Kind::idea, Kind::issue}; }
    // "idea" / "issue": what the backend receives.
    static QString rawValue(Kind kind);
    // "Idea" / "Problem": what the kind picker shows.
    static QString title(Kind kind);

    SupabaseService &supabase() const { return m_supabase; }
    const std::optional<QString> &cachedToken() const { return m_cachedToken; }

    // False when the portal already had this report (a duplicate), true otherwise. A submission refused
    // for its token (401/403) is sent once more with a fresh token; any other failure is reported as it
    // is, since the report may have arrived and a second try would post it twice.
    QCoro::Task<bool> submit(Kind kind, QString title, QString body);
    QCoro::Task<QString> portalToken();
    void resetToken();

private:
    QCoro::Task<bool> send(QString token, Kind kind, QString title, QString body);

    SupabaseService &m_supabase;
    std::optional<QString> m_cachedToken;
    QString m_cachedTokenUser;
};

} // namespace quorvel
