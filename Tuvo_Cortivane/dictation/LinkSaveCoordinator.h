#pragma once

#include "capture/SharedLinkSaver.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;
class ShareImportClient;
class UuidSource;

// Turns what the user just copied into a note: a web link is saved and summarised, copied chat messages go
// to the share-import function (a new chat note, or the new messages added to the same chat's note).
// UI thread only. Each run carries a number: only the newest run's result reaches the card.
class LinkSaveCoordinator final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)
    Q_PROPERTY(QString host READ host NOTIFY phaseChanged)
    Q_PROPERTY(QString title READ title NOTIFY phaseChanged)
    Q_PROPERTY(int count READ count NOTIFY phaseChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY phaseChanged)

public:
    enum class Phase { saving, saved, alreadySaved, chatAdded, chatUpToDate, error, idle, importingChat, chatCreated };
    Q_ENUM(Phase)

    enum class FailureKind { saveFailed, noLink, notSignedIn };
    struct Failure
    {
        FailureKind kind = FailureKind::saveFailed;
        QString text;
        friend bool operator==(const Failure &, const Failure &) = default;
    };

    static inline const QString linkFailed = QStringLiteral("Couldn't save the link.");
    static inline const QString chatFailed = QStringLiteral("Couldn't save the chat.");
    static inline const QString tooManyImports = QStringLiteral("Too many imports. Try again in a minute.");
    static inline const QString thisChat = QStringLiteral("this chat");
    static inline const QString demoHost = QStringLiteral("tiktok.com");
    static inline const QString refreshedNotification = QStringLiteral("JournalEntriesRefreshed");

    // The clipboard's "text/plain" and "text/uri-list" texts; empty when it has none.
    struct Copied
    {
        QString text;
        QString uriList;
    };

    struct Services
    {
        std::function<bool()> isAuthenticated;
        // Reads the clipboard without holding the window's thread: the program that copied may have stopped.
        std::function<QCoro::Task<Copied>()> readClipboard;
        // Saves the link with no note of the user's, summarising on.
        std::function<QCoro::Task<SharedLinkSaveOutcome>(QUrl)> saveLink;
        // The share-import client for the current session; throws when there is none.
        std::function<QCoro::Task<std::unique_ptr<ShareImportClient>>()> importClient;
        // "JournalEntriesRefreshed".
        std::function<void()> postRefreshed;
        // The display text of the saveCopiedLink combination; empty when none is stored. Where no key reaches the
        // app, the `--action` command the desktop runs, which the sentence says to run.
        std::function<QString()> shortcutText;
        // What another program copied can be read while the app's window is not in front (not so natively on
        // Wayland); none counts as readable.
        std::function<bool()> readsOtherProgramsClipboard;
        std::function<std::optional<QUuid>()> currentUserId;
        std::function<void()> presentHUD;
        std::function<void()> hideHUD;
        Clock *clock = nullptr;
        UuidSource *uuids = nullptr;
    };

    explicit LinkSaveCoordinator(QObject *parent = nullptr);
    ~LinkSaveCoordinator() override;

    static LinkSaveCoordinator &shared();
    void configure(Services services);

    Phase phase() const { return m_phase; }
    int phaseValue() const { return int(m_phase); }
    const QString &host() const { return m_host; }
    const QString &title() const { return m_title; }
    int count() const { return m_count; }
    const std::optional<Failure> &failure() const { return m_failure; }
    QString failureMessage() const;
    QString messageFor(const Failure &failure) const;

    // The copied link: the clipboard's plain text, else its first URI; http(s) with a host only.
    static std::optional<QUrl> clipboardLink(const Copied &copied);

    // The hot key: one save at a time; a finished run's card is replaced. The clipboard is read first; a
    // press while it is read starts over and the earlier read is dropped.
    void saveCopied();
    void dismiss();

    // "--probe-link-save <url>" (report to `probeFile`), else "--demo-link-save <state>". Returns whether
    // either ran. The probe saves through the real saver into a note store of its own, under an account of
    // its own: nothing reaches the signed-in account.
    bool runLaunchProbe(const QStringList &arguments, const QString &probeFile);
    QCoro::Task<QString> runSaveProbe(QUrl url);

    static std::chrono::milliseconds dismissDelay(Phase phase);

Q_SIGNALS:
    void phaseChanged();

private:
    struct Result
    {
        Phase phase = Phase::idle;
        QString host;
        QString title;
        int count = 0;
        std::optional<Failure> failure;
    };

    QCoro::Task<> saveFromClipboard(quint64 run);
    QCoro::Task<> saveLink(QUrl url, quint64 run);
    QCoro::Task<> importChat(QString text, quint64 run);
    QCoro::Task<> writeProbe(QUrl url, QString file);
    void present(Result result, bool timed = true);

    Services m_services;
    Phase m_phase = Phase::idle;
    QString m_host;
    QString m_title;
    int m_count = 0;
    std::optional<Failure> m_failure;
    quint64 m_run = 0;
    std::unique_ptr<ClockTimer> m_autoDismiss;
};

} // namespace quorvel
