// The failed-notes demonstration: four failed notes in the list and dashboard rows and on the real note
// page, each reason and remedy checked, then Retry on the meeting that ran into the provider's quota, which
// fails again. The notes and their stores live in memory only.
#include "FailedNoteDemo.h"

#include "DemoEntryDataStore.h"
#include "DemoWindowClose.h"
#include "EntryPageDemoReport.h"
#include "EntryPageDemoWindow.h"
#include "FailedNotesGallery.h"

#include "ChatDetailViewModel.h"
#include "AppAppearance.h"
#include "WindowSnapshot.h"

#include "gateway/SupabaseService.h"
#include "notes/EntryFailure.h"
#include "notes/NoteDisplay.h"
#include "support/Clock.h"
#include "support/Json.h"
#include "support/UuidText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtQuick/QQuickWindow>

#include <map>

namespace quorvel::FailedNoteDemo {

namespace {

constexpr auto failedRowsPause = std::chrono::milliseconds(2000);
constexpr auto failedPagePause = std::chrono::milliseconds(2500);
constexpr auto failedQuotaPagePause = std::chrono::milliseconds(1500);
// Used twice: before the picture of the retry at work, and after the second failure reaches the
// page.
constexpr auto failedWorkingPause = std::chrono::milliseconds(1200);
constexpr auto failedStoreDelay = std::chrono::nanoseconds(150'000'000);
// Must stay equal to the recording path of the quota note in makeFixtures, since the request's
// `storage_path` is compared with it exactly.
const QString failedQuotaRecording = QStringLiteral("demo/quota-meeting.m4a");

// The rows window of the latest run, hidden once photographed.
std::unique_ptr<QQuickWindow> &failedRowsWindow()
{
    // Returned by reference so that `run` can assign to it; the assignment deletes the window of
    // an earlier run.
    static std::unique_ptr<QQuickWindow> window;
    // It goes while the app still exists: a window deleted with the statics after it aborts the process.
    static const bool releasedAtQuit = [] {
        // The initialiser runs once, on the first call, so the connection is made once however
        // often the demonstration runs. After the reset the pointer is null, and the static's own
        // destructor has nothing left to delete.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { window.reset(); });
        return true;
    }();
    Q_UNUSED(releasedAtQuit);
    return window;
}

QString failedRemedyText(const EntryFailure::Remedy &remedy)
{
    switch (remedy.kind()) {
    case EntryFailure::Remedy::Kind::retry:
        // Only a retry has its route printed; a route other than processing reads as
        // transcription.
        return remedy.route() == EntryRetryRoute::processing ? QStringLiteral("retry(processing)")
                                                              : QStringLiteral("retry(transcription)");
    case EntryFailure::Remedy::Kind::deleteEntry: return QStringLiteral("deleteEntry");
    case EntryFailure::Remedy::Kind::none: return QStringLiteral("none");
    }
    return {};
}

void failedCheck(bool ok, const QString &text, ProbeReport &lines, int &passed, int &failed)
{
    log((ok ? QStringLiteral("  PASS ") : QStringLiteral("  FAIL ")) + text, lines);
    // The conditional yields the caller's counter itself, not a copy. Each call adds one to
    // exactly one of the two, so their sum is the number of checks made.
    ++(ok ? passed : failed);
}

qsizetype failedFirstIndexOf(const QStringList &log, const QString &entry)
{
    // Matches a whole log entry, not a part of one, and gives -1 when there is none; callers must
    // rule out -1 before comparing positions.
    return log.indexOf(entry);
}

// Carries the quota note's page model and the store beneath it out of the page loop, so that Retry
// acts on the same pair that was shown there.
struct FailedQuotaPage
{
    std::shared_ptr<ChatDetailViewModel> page;
    std::shared_ptr<DemoEntryDataStore> store;
};

} // namespace

bool isUploadPlaceholderTitle(const QString &title)
{
    // Looks anywhere in the title, not just at its start. The last test is case-sensitive:
    // "Processing voice note" counts as a placeholder, "Still processing" does not by that test.
    for (const QString &placeholder : placeholderPrefixes())
        if (title.contains(placeholder))
            return true;
    return title.contains(QStringLiteral("Processing"));
}

bool asksBackgroundTranscription(const QString &body, const QString &storagePath)
{
    // Read from the parsed body: a JSON writer may or may not escape the path's slashes.
    const Json parsed = Json::parse(body.toStdString(), nullptr, false);
    // Parsing was told not to throw, so malformed text arrives here as a discarded value, which is
    // not an object and is refused like an array or a bare number.
    if (!parsed.is_object())
        return false;
    const auto async = parsed.find("async");
    const auto path = parsed.find("storage_path");
    // Each lookup is tested against end() and for its type before it is read, because reading a
    // value as the wrong type throws. {"async":true,"storage_path":"demo/quota-meeting.m4a"}
    // passes for that path; "async":"true" or "async":1 does not.
    return async != parsed.end() && async->is_boolean() && async->get<bool>() && path != parsed.end() && path->is_string()
           && QString::fromStdString(path->get<std::string>()) == storagePath;
}

QCoro::Task<std::optional<QUuid>> waitForSignedInUserId(Clock &clock)
{
    co_return co_await EntryPageDemo::waitForSignedInUserId(SupabaseService::shared(), clock);
}

void log(const QString &line, ProbeReport &lines)
{
    lines.log(line);
}

void snapshot(const QString &name, QQuickWindow *window, ProbeReport &lines)
{
    if (!window || !window->contentItem())
        return;
    WindowSnapshot::writePNG(window, name);
    log(EntryPageDemo::pictureLine(name, window), lines);
}

void pageView(std::shared_ptr<ChatDetailViewModel> page, QQuickWindow *window)
{
    EntryPageDemo::showPage(std::move(page), window);
}

void finish(ProbeReport &lines, int passed, int failed, const QString &fileName)
{
    // The total is the sum of both counters: 18 passed and 1 failed reads "FAIL — 1 of 19 checks
    // failed". The verdict is logged before the write, so it is the last line of the saved report.
    log(failed == 0 ? QStringLiteral("PASS \u2014 %1 checks").arg(passed)
                    : QStringLiteral("FAIL \u2014 %1 of %2 checks failed").arg(failed).arg(passed + failed),
        lines);
    writeProbeReport(lines.lines(), fileName);
}

// One coroutine that goes through the sections in order, with the same fixtures and counters
// throughout. It holds `clock` by reference across its suspensions, so the clock must outlive it.
// A run to the end makes 19 checks: twelve on the fixtures and seven around Retry.
QCoro::Task<> run(Clock &clock)
{
    ProbeReport lines(QStringLiteral("🧪 [failed-notes] "));
    int passed = 0;
    int failed = 0;
    // With nobody signed in after the wait, a random id stands in and the run goes on. The notes
    // and their stores get the same id, so each note belongs to its store's user.
    const QUuid owner = (co_await waitForSignedInUserId(clock)).value_or(QUuid::createUuid());
    const QList<Fixture> fixtures = makeFixtures(lowerText(owner), clock);
    const bool dark = AppAppearance::shared().isDark();
    const QString suffix = dark ? QStringLiteral("-dark") : QString();
    const EntryPageDemo::ReportOnClose closing(lines, QStringLiteral("entry-failed") + suffix + QStringLiteral(".txt"));

    log(QStringLiteral("Fictional failed notes, in memory only (%1 appearance).").arg(dark ? QStringLiteral("dark") : QStringLiteral("light")), lines);
    log(QStringLiteral("1. What every failed note says"), lines);
    // A note without a failure is entered as nullopt, which equals no remedy, so its remedy check
    // further down fails as well.
    std::map<Kind, std::optional<EntryFailure::Remedy>> remedies;
    for (const Fixture &fixture : fixtures) {
        const QString kind = toString(fixture.kind);
        const QString title = displayTitle(fixture.entry);
        failedCheck(!isUploadPlaceholderTitle(title), QStringLiteral("%1: title \u201c%2\u201d is not the upload placeholder").arg(kind, title),
              lines, passed, failed);
        const std::optional<EntryFailure> failure = EntryFailure::forEntry(fixture.entry);
        remedies[fixture.kind] = failure ? std::optional(failure->remedy) : std::nullopt;
        // Counted by hand in place of the reason check, so the total stays the same; `continue`
        // keeps the lines below from reading an empty optional.
        if (!failure) {
            log(QStringLiteral("  FAIL %1: has a failure").arg(kind), lines);
            ++failed;
            continue;
        }
        failedCheck(jargonIn(failure->reason).isEmpty(),
              QStringLiteral("%1: reason in plain words (\u201c%2\u201d)").arg(kind, failure->reason), lines, passed, failed);
        log(QStringLiteral("     %1 \u00b7 %2 \u00b7 remedy %3").arg(failure->headline, failure->label, failedRemedyText(failure->remedy)),
            lines);
    }
    // The two retries differ in route: the quota note has only a recording to transcribe again,
    // while the summary note already has its transcript and failed at the later "process" stage.
    const struct
    {
        Kind kind;
        EntryFailure::Remedy remedy;
        const char16_t *text;
    } expectedRemedies[] = {
        {Kind::quota, EntryFailure::Remedy::retry(EntryRetryRoute::transcription),
         u"quota: Retry transcribes the stored recording again"},
        {Kind::noaudio, EntryFailure::Remedy::deleteEntry(), u"noaudio: Delete, never a retry"},
        {Kind::notetaker, EntryFailure::Remedy::none(), u"notetaker: nothing to retry"},
        {Kind::summary, EntryFailure::Remedy::retry(EntryRetryRoute::processing), u"summary: Retry processes the transcript again"},
    };
    for (const auto &expected : expectedRemedies) {
        const auto found = remedies.find(expected.kind);
        failedCheck(found != remedies.end() && found->second == expected.remedy, QString::fromUtf16(expected.text), lines, passed,
              failed);
    }

    log(QStringLiteral("2. The list rows and the Dashboard rows"), lines);
    QList<JournalEntry> notes;
    for (const Fixture &fixture : fixtures)
        notes.append(fixture.entry);
    failedRowsWindow() = EntryPageDemo::makeWindowFrom(QStringLiteral("Demo/notepage/FailedNotesRowsWindow.qml"));
    // The static owns the window and this only watches it: it turns null if the window is deleted
    // during a sleep, for instance when the app quits, and the later tests then skip it.
    QPointer<QQuickWindow> rows = failedRowsWindow().get();
    if (rows) {
        // The gallery is a child of the window and is deleted with it. It is set before show(), so
        // the rows are there when the window first appears.
        rows->setProperty("gallery", QVariant::fromValue<QObject *>(new FailedNotesGallery(notes, clock, rows)));
        // In front, but the keyboard stays where the user has it.
        rows->show();
        rows->raise();
    }
    // Suspends the coroutine so that the event loop can lay out and paint the rows before the
    // picture is taken; hiding has to wait until after the picture.
    co_await clock.sleep(failedRowsPause);
    snapshot(QStringLiteral("entry-failed-rows") + suffix, rows, lines);
    if (rows)
        rows->hide();

    log(QStringLiteral("3. The note pages"), lines);
    QPointer<QQuickWindow> window = EntryPageDemo::makeWindow();
    if (window) {
        window->setTitle(QStringLiteral("Failed note"));
        window->resize(900, 700);
    }
    std::optional<FailedQuotaPage> quota;
    for (const Fixture &fixture : fixtures) {
        // One store per note, so the log and calls read in section 4 are those of the quota page
        // alone.
        auto store = std::make_shared<DemoEntryDataStore>(fixture.entry, owner, clock);
        store->delay = failedStoreDelay;
        // The page model is built over a plain reference to the store, so the store has to be kept
        // alive beyond this pass of the loop.
        EntryPageDemo::keep(store);
        // makePageModel needs both counters, but nothing is checked against them here.
        int madeModels = 0;
        int sameService = 0;
        std::shared_ptr<ChatDetailViewModel> page =
            EntryPageDemo::makePageModel(*store, EntryPageDemo::makeActionService(*store), madeModels, sameService);
        pageView(page, window);
        co_await clock.sleep(failedPagePause);
        snapshot(QStringLiteral("entry-failed-page-") + toString(fixture.kind) + suffix, window, lines);
        if (fixture.kind == Kind::quota)
            quota = FailedQuotaPage{page, store};
    }

    log(QStringLiteral("4. Retry on the meeting that hit the provider's quota"), lines);
    // The lines below dereference `quota`, so the run ends here without it, though still with a
    // verdict and a written report.
    if (!quota) {
        log(QStringLiteral("  FAIL the quota page was built"), lines);
        ++failed;
        finish(lines, passed, failed, QStringLiteral("entry-failed") + suffix + QStringLiteral(".txt"));
        co_return;
    }
    // The loop left the summary note, the last fixture, in the window; the quota page is put back
    // before Retry.
    pageView(quota->page, window);
    co_await clock.sleep(failedQuotaPagePause);
    // The checks below read what the store has recorded by the time this call completes, so they
    // must come after it.
    co_await quota->page->retryProcessing();

    const DemoEntryDataStore &store = *quota->store;
    // Both steps must be present and in this order: positions 0 and 1 pass, while a missing step
    // gives -1 and fails, even though -1 is less than any position.
    const qsizetype marked = failedFirstIndexOf(store.log, QStringLiteral("entry{processing_status}"));
    const qsizetype asked = failedFirstIndexOf(store.log, QStringLiteral("invoke transcribe-audio"));
    failedCheck(marked >= 0 && asked >= 0 && marked < asked,
          QStringLiteral("the note is marked working before transcribe-audio is asked (%1)").arg(store.log.join(u" \u2192 ")),
          lines, passed, failed);
    const QString body = store.functionCalls.isEmpty() ? QStringLiteral("none") : store.functionCalls.first().body;
    // The size is tested first, so first() is not reached on an empty list. A second call fails
    // the check even if the first one is right.
    failedCheck(store.functionCalls.size() == 1 && store.functionCalls.first().name == u"transcribe-audio"
              && asksBackgroundTranscription(store.functionCalls.first().body, failedQuotaRecording),
          QStringLiteral("one transcribe-audio call, on the stored recording, in the background (%1)").arg(body), lines,
          passed, failed);
    // Two separate copies of the note are compared, the store's row and the page's own; a change
    // that reached just one of them fails.
    failedCheck(store.entry.processingStatus == ProcessingStatus::processing
              && quota->page->entry().processingStatus == ProcessingStatus::processing,
          QStringLiteral("the page and the row it came from read \u201cprocessing\u201d"), lines, passed, failed);
    // An unset banner and an empty one both count as no error line.
    failedCheck(!EntryFailure::forEntry(quota->page->entry()) && quota->page->sheets().topBanner().value_or(QString()).isEmpty(),
          QStringLiteral("the failure block is gone, with no error line"), lines, passed, failed);
    const QString workingTitle = displayTitle(quota->page->entry());
    // The note's raw content is still the "Processing meeting recording…" placeholder, so this
    // catches a title that falls back to it once the status is no longer failed.
    failedCheck(workingTitle == u"Meeting recording",
          QStringLiteral("the title stays \u201cMeeting recording\u201d while it works (\u201c%1\u201d)").arg(workingTitle), lines,
          passed, failed);
    co_await clock.sleep(failedWorkingPause);
    snapshot(QStringLiteral("entry-failed-retrying") + suffix, window, lines);

    // The second failure is made here on a copy of the store's row, which keeps the note's id and
    // content and changes only its status, error and update time.
    JournalEntry again = quota->store->entry;
    again.processingStatus = ProcessingStatus::failed;
    again.lastError = EntryProcessingError{QStringLiteral("scribe"), QStringLiteral("Scribe request timed out after 300s"),
                                           std::nullopt};
    again.updatedAt = clock.now();
    // The store's row and the page are both given the new failure, the store first, so that a
    // later read of the row agrees with what the page shows.
    quota->store->entry = again;
    quota->page->serverCopies().adoptServerEntry(again);
    co_await clock.sleep(failedWorkingPause);

    const std::optional<EntryFailure> newFailure = EntryFailure::forEntry(quota->page->entry());
    // The new error has the same "scribe" stage as the first, so the same transcription retry is
    // expected.
    failedCheck(newFailure && newFailure->remedy == EntryFailure::Remedy::retry(EntryRetryRoute::transcription),
          QStringLiteral("failed again: Retry is offered again"), lines, passed, failed);
    const std::optional<EntryFailure> oldFailure = EntryFailure::forEntry(fixtures.first().entry);
    // The first fixture still holds the original quota error, since the stores were given their
    // own notes to change. Without a new failure the check fails and its text says "none".
    failedCheck(newFailure && (!oldFailure || oldFailure->reason != newFailure->reason),
          QStringLiteral("with the new reason, not the old one (\u201c%1\u201d)").arg(newFailure ? newFailure->reason : QStringLiteral("none")),
          lines, passed, failed);
    snapshot(QStringLiteral("entry-failed-again") + suffix, window, lines);
    // The window is hidden, not deleted, and may already be gone if it was closed during a sleep.
    if (window)
        window->hide();
    finish(lines, passed, failed, QStringLiteral("entry-failed") + suffix + QStringLiteral(".txt"));
}

} // namespace quorvel::FailedNoteDemo
