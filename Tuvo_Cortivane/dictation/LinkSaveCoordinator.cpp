/*
 * Runs one press of the save key from clipboard to card. saveCopied() numbers the run and starts a
 * coroutine that reads the clipboard, then goes on to saveLink() for a link or importChat() for
 * chat messages, and ends in an error card for anything else. Every outcome passes through
 * present(), which holds the card's state and starts its closing timer. Each coroutine checks
 * after a wait that the coordinator still exists and that its run is still the newest. The launch
 * probe at the end takes another way: it writes a report and leaves the card alone.
 */
#include "LinkSaveCoordinator.h"
#include "ProbeFrame.h"

#include "ChatDetector.h"
#include "ShareImportClient.h"
#include "ShortcutActions.h"
#include "capture/LinkPaste.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/QuorvelError.h"
#include "support/UuidSource.h"
#include "notes/InMemoryEntryDataStore.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>

#include <typeinfo>

namespace quorvel {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {
// The link-save probe's own account, which no backend knows.
const QUuid probeAccount = QUuid::fromString(u"e0a77ad0-0000-4000-8000-00000000115e"_s);
} // namespace

LinkSaveCoordinator::LinkSaveCoordinator(QObject *parent)
    : QObject(parent)
{
}

LinkSaveCoordinator::~LinkSaveCoordinator() = default;

LinkSaveCoordinator &LinkSaveCoordinator::shared()
{
    // Made at first use and never deleted, so its destructor does not run at exit.
    static auto *coordinator = new LinkSaveCoordinator;
    return *coordinator;
}

void LinkSaveCoordinator::configure(Services services)
{
    // Replaces the whole set. Unset services are tolerated: no isAuthenticated counts as signed
    // out, no readClipboard as an empty clipboard, no saveLink or importClient as a failed save,
    // and no clock leaves cards up until dismissed.
    m_services = std::move(services);
}

QString LinkSaveCoordinator::messageFor(const Failure &failure) const
{
    // Only saveFailed carries its own text. The other kinds are worded at each call, so a noLink
    // card names the shortcut as it is now, not as it was when the save failed.
    switch (failure.kind) {
    case FailureKind::saveFailed: return failure.text;
    case FailureKind::noLink: {
        const QString shortcut = m_services.shortcutText ? m_services.shortcutText() : QString();
        // With "Ctrl+Alt+L", if it is no switch, the sentence ends in "press Ctrl+Alt+L."; with no
        // shortcut stored, a dash stands in its place.
        const QString way = (ShortcutActions::isSwitchText(shortcut) ? u"run "_s : u"press "_s)
            + (shortcut.isEmpty() ? u"—"_s : shortcut);
        // A link the user did copy may be there: this desktop shows it only to the window in front.
        if (m_services.readsOtherProgramsClipboard && !m_services.readsOtherProgramsClipboard())
            return u"This desktop lets Tuvo Cortivane read what you copied only while its window is in front. Open its "
                   u"window, then "_s + way + u"."_s;
        return QStringLiteral("Copy a link or chat messages first, then ") + way + QStringLiteral(".");
    }
    case FailureKind::notSignedIn: return QStringLiteral("Sign in to Tuvo Cortivane to save links.");
    }
    return {};
}

QString LinkSaveCoordinator::failureMessage() const
{
    return m_failure ? messageFor(*m_failure) : QString();
}

std::chrono::milliseconds LinkSaveCoordinator::dismissDelay(Phase phase)
{
    // Zero means no timer. The two working phases fall under default and stay up until a result
    // replaces them.
    switch (phase) {
    case Phase::saved:
    case Phase::alreadySaved:
    case Phase::chatAdded:
    case Phase::chatUpToDate:
    case Phase::chatCreated: return 2400ms;
    case Phase::error: return 4000ms;
    default: return 0ms;
    }
}

std::optional<QUrl> LinkSaveCoordinator::clipboardLink(const Copied &copied)
{
    if (auto url = LinkPaste::link(copied.text))
        return url;
    // text/uri-list: one address per line, "#" lines are comments.
    for (const QString &line : copied.uriList.split(u'\n')) {
        // Splitting at the line feed leaves the carriage return of a CRLF list on each line;
        // trimming takes it off.
        const QString entry = line.trimmed();
        if (entry.isEmpty() || entry.startsWith(u'#'))
            continue;
        // The first entry that is neither blank nor a comment decides, link or not: a list of a
        // comment, a file and a web page gives no link, because the file comes first.
        return LinkPaste::link(entry);
    }
    return std::nullopt;
}

void LinkSaveCoordinator::saveCopied()
{
    // Only the working phases block a press. While the clipboard is being read the phase has not
    // changed yet, so a second press gets through.
    if (m_phase == Phase::saving || m_phase == Phase::importingChat)
        return;
    // Advanced before the sign-in check, so a read still under way from an earlier press cannot
    // replace the sign-in message.
    const quint64 run = ++m_run;
    if (!m_services.isAuthenticated || !m_services.isAuthenticated()) {
        present({Phase::error, {}, {}, 0, Failure{FailureKind::notSignedIn}});
        return;
    }
    // Lets go of the finished card's timer, as that card stays up while the clipboard is read.
    m_autoDismiss.reset();
    fireAndForget(saveFromClipboard(run), QStringLiteral("link save"));
}

QCoro::Task<> LinkSaveCoordinator::saveFromClipboard(quint64 run)
{
    QPointer<LinkSaveCoordinator> self(this);
    Copied copied;
    if (m_services.readClipboard) {
        // An owner that does not answer in time leaves nothing to save, as an empty clipboard does.
        QCoro::Task<Copied> reading = m_services.readClipboard();
        copied = co_await std::move(reading);
    }
    // self comes first because m_run is a member and cannot be read once the object is gone. If
    // run 1 is still reading when a second press makes m_run 2, run 1 ends here without a card.
    if (!self || run != m_run)
        co_return;
    if (const std::optional<QUrl> url = clipboardLink(copied)) {
        // No wait lies between the check above and this call, so from here on saveCopied() refuses
        // further presses until the phase changes.
        present({Phase::saving, LinkPaste::displayHost(*url)}, false);
        co_await saveLink(*url, run);
        co_return;
    }
    // Reached only without a link, so a link wins over chat. Only the plain text is tested, not
    // the URI list.
    if (!copied.text.isEmpty() && ChatDetector::looksLikeChat(copied.text)) {
        present({Phase::importingChat}, false);
        co_await importChat(copied.text, run);
        co_return;
    }
    present({Phase::error, {}, {}, 0, Failure{FailureKind::noLink}});
}

QCoro::Task<> LinkSaveCoordinator::saveLink(QUrl url, quint64 run)
{
    QPointer<LinkSaveCoordinator> self(this);
    const QString host = LinkPaste::displayHost(url);
    try {
        if (!m_services.saveLink)
            throw QuorvelError(linkFailed);
        // A failure of the service arrives as an exception and is handled below, where the run is
        // checked again, since the wait may have ended either way.
        const SharedLinkSaveOutcome outcome = co_await m_services.saveLink(url);
        if (!self || run != m_run)
            co_return;
        if (m_services.postRefreshed)
            m_services.postRefreshed();
        present({outcome.kind == SharedLinkSaveOutcome::Kind::alreadySaved ? Phase::alreadySaved : Phase::saved, host});
    } catch (...) {
        if (!self || run != m_run)
            co_return;
        QString text = linkFailed;
        // Throws the exception in hand once more to sort it by type. A QuorvelError with a
        // sentence of its own supplies the text; an empty sentence or any other type keeps
        // linkFailed.
        try {
            throw;
        } catch (const QuorvelError &known) {
            if (!known.sentence().isEmpty())
                text = known.sentence();
        } catch (...) {
        }
        present({Phase::error, {}, {}, 0, Failure{FailureKind::saveFailed, text}});
    }
}

QCoro::Task<> LinkSaveCoordinator::importChat(QString text, quint64 run)
{
    QPointer<LinkSaveCoordinator> self(this);
    // The branches and handlers below only fill this in; the single present() at the end shows it,
    // after one last check of the run.
    std::optional<Result> result;
    try {
        if (!m_services.importClient)
            throw QuorvelError(chatFailed);
        const std::unique_ptr<ShareImportClient> client = co_await m_services.importClient();
        if (!self || run != m_run)
            co_return;
        ShareImportClient::BeginChat request;
        request.entryId = m_services.uuids ? m_services.uuids->next() : QUuid::createUuid();
        request.text = text;
        request.now = m_services.clock ? m_services.clock->now() : QDateTime::currentDateTime();
        const BeginResponse begun = co_await client->beginChat(request);
        if (!self || run != m_run)
            co_return;
        // Tested before the import identifier: with nothing new there is nothing to finish, and no
        // refresh is posted. Without a matched title the card says "this chat".
        if (begun.upToDate.value_or(false)) {
            result = Result{Phase::chatUpToDate, {}, begun.match ? begun.match->title : thisChat};
        } else if (!begun.importId) {
            result = Result{Phase::error, {}, {}, 0, Failure{FailureKind::saveFailed, chatFailed}};
        } else {
            // The import must be finished before the refresh is posted, so that listeners do not
            // read the notes too early. If it throws, no refresh goes out and an error card is
            // shown.
            co_await client->finish(*begun.importId, std::nullopt);
            if (!self || run != m_run)
                co_return;
            if (m_services.postRefreshed)
                m_services.postRefreshed();
            // A match means that messages joined an existing note, so the card gets its title and
            // the number of new messages; without one a new note was made.
            result = begun.match ? Result{Phase::chatAdded, {}, begun.match->title, begun.newMessages} : Result{Phase::chatCreated};
        }
    } catch (const ShareImportError &refused) {
        // The text passed the local chat test but was refused here, so the user reads the same
        // advice as for a clipboard with nothing to save.
        if (refused.kind() == ShareImportErrorKind::notAChat)
            result = Result{Phase::error, {}, {}, 0, Failure{FailureKind::noLink}};
        else if (refused.kind() == ShareImportErrorKind::rateLimited)
            result = Result{Phase::error, {}, {}, 0, Failure{FailureKind::saveFailed, tooManyImports}};
        else
            result = Result{Phase::error, {}, {}, 0, Failure{FailureKind::saveFailed, chatFailed}};
    } catch (...) {
        result = Result{Phase::error, {}, {}, 0, Failure{FailureKind::saveFailed, chatFailed}};
    }
    if (!self || run != m_run || !result)
        co_return;
    present(*result);
}

void LinkSaveCoordinator::present(Result result, bool timed)
{
    // All fields are set before the signal and before presentHUD, since the card's properties
    // share this one signal and a reader must not find a new phase beside an old title or count.
    m_phase = result.phase;
    m_host = result.host;
    m_title = result.title;
    m_count = result.count;
    m_failure = result.failure;
    Q_EMIT phaseChanged();
    if (m_services.presentHUD)
        m_services.presentHUD();
    m_autoDismiss.reset();
    const auto delay = dismissDelay(result.phase);
    // A saved card closes after 2400 ms and an error after 4000 ms. Cards passed with timed false,
    // such as the demos, stay until dismiss() or the next result.
    if (!timed || delay == 0ms || !m_services.clock)
        return;
    QPointer<LinkSaveCoordinator> self(this);
    m_autoDismiss = m_services.clock->singleShot(delay, [self] {
        if (self)
            self->dismiss();
    });
}

void LinkSaveCoordinator::dismiss()
{
    // Stopped but not destroyed: the timer's own callback may be what called this, and it is still
    // running.
    if (m_autoDismiss)
        m_autoDismiss->stop();
    m_phase = Phase::idle;
    m_host.clear();
    m_title.clear();
    m_count = 0;
    m_failure.reset();
    Q_EMIT phaseChanged();
    if (m_services.hideHUD)
        m_services.hideHUD();
}

bool LinkSaveCoordinator::runLaunchProbe(const QStringList &arguments, const QString &probeFile)
{
    if (const std::optional<QString> probe = launchValue(arguments, QStringLiteral("--probe-link-save"))) {
        // A probe value that is no link does not end the call; the demo switch is still looked
        // for.
        if (const std::optional<QUrl> url = LinkPaste::link(*probe)) {
            fireAndForget(writeProbe(*url, probeFile), QStringLiteral("link-save probe"));
            return true;
        }
    }
    const std::optional<QString> demo = launchValue(arguments, QStringLiteral("--demo-link-save"));
    if (!demo)
        return false;
    const QString state = *demo;
    const QString family = QStringLiteral("Family group");
    // An unknown state falls through to false and leaves the card untouched.
    if (state == u"saving")
        present({Phase::saving, demoHost}, false);
    else if (state == u"saved")
        present({Phase::saved, demoHost}, false);
    else if (state == u"already")
        present({Phase::alreadySaved, demoHost}, false);
    else if (state == u"error")
        present({Phase::error, {}, {}, 0, Failure{FailureKind::noLink}}, false);
    else if (state == u"importing")
        present({Phase::importingChat}, false);
    else if (state == u"chatAdded")
        present({Phase::chatAdded, {}, family, 12}, false);
    else if (state == u"chatCreated")
        present({Phase::chatCreated}, false);
    else if (state == u"chatUpToDate")
        present({Phase::chatUpToDate, {}, family}, false);
    else
        return false;
    return true;
}

QCoro::Task<QString> LinkSaveCoordinator::runSaveProbe(QUrl url)
{
    // The real saver over a note store of the probe's own, under a made-up account: the probe's note never
    // reaches the signed-in account or the backend.
    const Clock &clock = m_services.clock ? *m_services.clock : Clock::system();
    UuidSource &uuids = m_services.uuids ? *m_services.uuids : UuidSource::system();
    InMemoryEntryDataStore notes(clock, uuids);
    notes.userId = probeAccount;
    // Declared after the store it works on, so it is destroyed first. Both live in the coroutine's
    // frame and last through the wait below.
    SharedLinkSaver saver(notes, [&clock] { return clock.now(); }, uuids);
    QStringList lines{QStringLiteral("user=") + probeAccount.toString(QUuid::WithoutBraces)};
    try {
        const SharedLinkSaveOutcome outcome = co_await saver.save(std::move(url), QString());
        lines << QStringLiteral("outcome=")
                     + (outcome.kind == SharedLinkSaveOutcome::Kind::alreadySaved ? QStringLiteral("alreadySaved")
                                                                                  : QStringLiteral("summarizing"))
              << QStringLiteral("entry=") + outcome.entryId.toString(QUuid::WithoutBraces).toLower();
    } catch (const QuorvelError &known) {
        lines << QStringLiteral("FAILED ") + known.sentence();
    } catch (const std::exception &other) {
        // Other exceptions are reported by type name only, without their message.
        lines << QStringLiteral("FAILED ") + QString::fromUtf8(typeid(other).name());
    }
    co_return lines.join(u'\n');
}

// The arguments are taken by value because the caller does not wait, and its own strings may be
// gone when the probe resumes.
QCoro::Task<> LinkSaveCoordinator::writeProbe(QUrl url, QString file)
{
    const QString report = co_await runSaveProbe(url);
    const QFileInfo where(file);
    writeProbeReportIn(where.absolutePath(), report.split(u'\n'), where.fileName());
}

} // namespace quorvel
