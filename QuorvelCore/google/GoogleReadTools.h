#pragma once

#include "support/Clock.h"
#include "support/QuorvelError.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class GoogleReadLog;

// A tool call's answer: a JSON text, or one sentence for a refusal or failure.
struct GoogleToolResult
{
    QString text;
    bool isError = false;

    bool operator==(const GoogleToolResult &) const = default;
};

// Read-only Gmail and Calendar for the coding agent, over every connected Google account. An
// immutable value: several calls may run at once and share only the lock-guarded read log.
class GoogleReadTools
{
public:
    struct Answer
    {
        QByteArray body;
        int status = 0;
    };
    // The authorised GET (url, account e-mail); it adds the token and throws on transport failures.
    using Get = std::function<QCoro::Task<Answer>(QUrl, QString)>;

    struct Arguments
    {
        std::optional<QString> query;
        std::optional<qint64> maxResults;
        std::optional<QString> account;
        std::optional<QString> id;
        std::optional<QString> threadId;
        std::optional<QString> from;
        std::optional<QString> to;

        // Unreadable arguments count as none at all.
        static Arguments decode(const QByteArray &bytes);
    };

    // Every expected failure: `line` is the one sentence the agent sees.
    class Refusal : public QuorvelError
    {
    public:
        explicit Refusal(QString line)
            : QuorvelError(std::move(line))
        {
        }
        const QString &line() const noexcept { return sentence(); }
    };

    // `timeZoneId` is an IANA id (the device's zone for an empty one); `clock` must outlive the value.
    GoogleReadTools(QStringList accounts, QString timeZoneId, const Clock &clock,
                    std::shared_ptr<GoogleReadLog> log, Get get);

    const QStringList &accounts() const { return m_accounts; }
    const QString &timeZoneId() const { return m_timeZoneId; }
    const std::shared_ptr<GoogleReadLog> &log() const { return m_log; }

    // Never throws: every failure is a result with isError set. Parameters by value: the call
    // outlives its caller's arguments.
    QCoro::Task<GoogleToolResult> call(QString name, QByteArray arguments) const;

    QStringList searchAccounts(const std::optional<QString> &account) const;
    QString singleAccount(const std::optional<QString> &account) const;
    QString connectedAccount(const QString &name) const;
    static QString checkedID(const std::optional<QString> &id, const QString &kind);

    // Every name and value escaped outside unreserved ASCII, so no "+" or other delimiter reaches Google raw.
    static void setQuery(QUrl &url, const QList<QPair<QString, QString>> &pairs);
    static QString refusalLine(int status, const QString &account);
    static QString textFromHTML(const QString &html);
    // Whether a URL may carry a Google token: https, the Gmail or Calendar API path, no dot segments.
    static bool requestURL(const QUrl &url);
    static QUrl profileURL();
    static std::optional<QString> emailAddress(const QByteArray &profileBytes);

    static const QString notice;
    static const QString gmailHost;
    static const QString calendarHost;

    // The authorised GET with its status check; the JSON answer's bytes. Throws Refusal.
    QCoro::Task<QByteArray> fetchBytes(QUrl url, QString account) const;

    QCoro::Task<GoogleToolResult> gmailSearch(Arguments arguments) const;
    QCoro::Task<GoogleToolResult> gmailReadMessage(Arguments arguments) const;
    QCoro::Task<GoogleToolResult> gmailReadThread(Arguments arguments) const;
    QCoro::Task<GoogleToolResult> calendarEvents(Arguments arguments) const;

    // The calendar window (start, end); throws Refusal.
    QPair<QDateTime, QDateTime> eventWindow(const std::optional<QString> &from, const std::optional<QString> &to) const;
    std::optional<QDateTime> parseDate(const std::optional<QString> &text, const QString &name, bool end) const;

private:
    QStringList m_accounts;
    QString m_timeZoneId;
    const Clock *m_clock;
    std::shared_ptr<GoogleReadLog> m_log;
    Get m_get;
};

} // namespace quorvel
