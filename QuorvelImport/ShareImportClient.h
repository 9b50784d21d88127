#pragma once

#include "support/QuorvelError.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

class QNetworkAccessManager;

namespace quorvel {

class BackendClient;
class Clock;

enum class ShareImportErrorKind { http, notAChat, rateLimited, unauthorized, unknownImport };

// A refusal of the share-import function; callers word their own sentences.
class ShareImportError : public KindedError<ShareImportErrorKind>
{
public:
    static ShareImportError http(int status);
    static ShareImportError forStatus(int status);
    // 0: no HTTP reply.
    int status() const { return m_status; }
    friend bool operator==(const ShareImportError &a, const ShareImportError &b)
    {
        return a.kind() == b.kind() && a.status() == b.status();
    }

private:
    ShareImportError(ShareImportErrorKind kind, int status);
    int m_status = 0;
};

struct ImportMatch
{
    QString entryId;
    QString title;
    std::optional<QString> lastCapturedAt;
    friend bool operator==(const ImportMatch &, const ImportMatch &) = default;
};

struct UploadSlot
{
    QString name;
    QString path;
    QString signedUrl;
    QString token;
    friend bool operator==(const UploadSlot &, const UploadSlot &) = default;
};

struct BeginResponse
{
    std::optional<QString> importId;
    std::optional<ImportMatch> match;
    int newMessages = 0;
    bool needsSelfName = false;
    QStringList participants;
    QList<UploadSlot> uploads;
    bool plainNoteOnly = false;
    std::optional<QString> savedAs;
    std::optional<QString> entryId;
    std::optional<bool> upToDate;
    friend bool operator==(const BeginResponse &, const BeginResponse &) = default;
};

struct FinishResponse
{
    int status = 0;
    QString entryId;
    friend bool operator==(const FinishResponse &, const FinishResponse &) = default;
};

// The backend's share-import function, for a copied chat: begin sends the text and the user's day, finish
// commits what begin prepared. Holds no state between calls; every call is one POST with the anon key and
// the session's bearer. The address must be https (a loopback host excepted, for local servers). A
// document's text is cut to 100,000 user-perceived characters. The upload is a PUT streamed from the file
// to the slot's signed https address with the anon key and "x-upsert: false", no bearer; the address is
// logged redacted. The replies are read in ShareImportReplies.cpp (no network, for its fuzz target).
class ShareImportClient
{
public:
    static constexpr auto functionPath = "functions/v1/share-import";
    static constexpr qsizetype chatByteLimit = 4 * 1024 * 1024;

    struct BeginChat
    {
        QUuid entryId;
        QString text;
        std::optional<QString> fileName;
        QStringList mediaNames;
        std::optional<QString> selfName;
        bool forceNew = false;
        std::optional<QString> userInstructions;
        QDateTime now;
    };

    // A document's text goes up to this many user-perceived characters.
    static constexpr qsizetype documentCharacterLimit = 100000;

    struct BeginDocument
    {
        QUuid entryId;
        QString name;
        QString mime;
        QString text;
        qint64 byteSize = 0;
        int scannedPages = 0;
        std::optional<QString> userInstructions;
        QDateTime now;
    };

    ShareImportClient(const QUrl &projectURL, QString anonKey, QString bearer, QNetworkAccessManager &network, Clock &clock);

    const QUrl &endpoint() const { return m_endpoint; }
    // The bearer is `client`'s session token: the begin and finish calls go out as the session's requests,
    // a token the server finds expired renewed once and the call sent once more.
    void sendAsSessionOf(BackendClient &client);

    // Throws ShareImportError for refusals, BackendError for transport failures, QuorvelError for a reply
    // that does not decode.
    QCoro::Task<BeginResponse> beginChat(BeginChat request) const;
    QCoro::Task<BeginResponse> beginDocument(BeginDocument request) const;
    QCoro::Task<FinishResponse> finish(QString importId, std::optional<QString> selfName) const;
    // PUTs the file to the slot's signed storage address, read from the file while it is sent: the anon key,
    // the content type and "x-upsert: false", no bearer. ShareImportError::http(0) and nothing sent when the
    // address is not a usable URL (https, or a loopback host); http(status) for a refusal.
    QCoro::Task<> upload(QString filePath, UploadSlot slot, QString contentType) const;

    // The JSON body of a chat begin, in `zone` (the user's).
    static QByteArray beginChatBody(const BeginChat &request, const QTimeZone &zone);
    static QByteArray beginDocumentBody(const BeginDocument &request, const QTimeZone &zone);
    // ("YYYY-MM-DD" of `now` in `zone`, the start of that day in UTC as ISO 8601).
    static std::pair<QString, QString> dayStamps(const QDateTime &now, const QTimeZone &zone);
    // The text whole up to 4 MiB of UTF-8; otherwise its last 4 MiB from after the first line feed.
    static QString tailClamp(const QString &text);
    static BeginResponse decodeBegin(const QByteArray &body);
    static FinishResponse decodeFinish(const QByteArray &body);
    // https, or any scheme on a loopback host.
    static bool isAllowedEndpoint(const QUrl &url);

private:
    QCoro::Task<QByteArray> post(QByteArray body) const;

    QUrl m_endpoint;
    QString m_anonKey;
    QString m_bearer;
    QNetworkAccessManager *m_network;
    Clock *m_clock;
    QPointer<BackendClient> m_session;
};

} // namespace quorvel
