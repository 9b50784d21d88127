/*
 * Drives one open note page through tab changes, the Ask panel, the player bar, playback and title
 * focus, with a fixed pause after each step. The launch function checks the arguments, fills a
 * Services bundle with ways to find the page and the title editor, a log, settings and a clock,
 * and starts run() without waiting for it. run() reaches the app only through that bundle, so
 * other implementations can be passed in. It holds the page and the editor through QPointer and
 * tests them again after its pauses, because either can be destroyed meanwhile.
 */
#include "NotePageClicksProbe.h"

#include "ProbeFrame.h"

#include "ChatDetailViewModel.h"
#include "MacExtrasInFlight.h"
#include "MacNoteTab.h"
#include "notes/MacNotePlayer.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <charconv>
#include <chrono>

#include <unistd.h>

namespace quorvel {

namespace NotePageClicksProbe {

namespace {

using namespace std::chrono_literals;

// 360 looks, 250 ms apart, give the page about 90 s to appear.
constexpr int pageLooks = 360;

QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Accepts a text only if the number fills it completely: "12" and "+12" give 12, while "12a", an
// empty text and a value too large for int give nothing. The plus is skipped by hand because
// std::from_chars does not take one.
std::optional<int> wholeNumber(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    const char *first = bytes.constData();
    const char *last = first + bytes.size();
    if (first != last && *first == '+')
        ++first;
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last || text.size() != bytes.size())
        return std::nullopt;
    return value;
}

// Searches depth first and tests an item before its children. isVisible() is also false when an
// ancestor is hidden, so nothing inside a hidden part is returned.
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name && item->isVisible())
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// One file per process, created empty at the first line and kept open; each line reaches the disk at once.
void logLine(const QString &text)
{
    static QFile *file = nullptr;
    // Without a folder, or when opening fails, the line is dropped and the next call tries again
    // with a new QFile. Truncation happens only while no file is open, so it cannot erase lines
    // already written in this run.
    if (!file || !file->isOpen()) {
        const QString folder = probeReportFolder();
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        delete file;
        file = new QFile(QDir(folder).filePath(QStringLiteral("note-page-clicks.txt")));
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
    }
    file->write(reportLine(QDateTime::currentDateTimeUtc(), text));
    // flush() hands Qt's buffer to the system and fsync() pushes it on to the disk. Both are
    // needed for the line to outlast a crash right after it.
    file->flush();
    ::fsync(file->handle());
}

} // namespace

// An unset variable leaves the default. PROBE_ANIM switches off only with "0", and PROBE_SKIP_TABS
// switches on only with "1". Reverse is ignored when tabs are skipped, as there is no order to
// turn round. For PROBE_ROUNDS, "0" becomes 1 and "abc" keeps 2.
Settings Settings::read(const std::function<std::optional<QString>(const char *name)> &variable)
{
    Settings settings;
    settings.animated = variable("PROBE_ANIM") != QStringLiteral("0");
    settings.skipTabs = variable("PROBE_SKIP_TABS") == QStringLiteral("1");
    settings.reverse = !settings.skipTabs && variable("PROBE_ORDER") == QStringLiteral("reverse");
    if (const std::optional<QString> rounds = variable("PROBE_ROUNDS"))
        if (const std::optional<int> value = wholeNumber(*rounds))
            settings.rounds = std::max(1, *value);
    return settings;
}

std::optional<QUuid> openEntryLaunchId(const QStringList &arguments)
{
    const std::optional<QString> value = launchValue(arguments, QStringLiteral("--open-entry"));
    if (!value)
        return std::nullopt;
    const QUuid id = QUuid::fromString(*value);
    // QUuid also reads the form in braces, which has 38 characters; the length test admits just
    // the plain 36-character form. The null id is refused too.
    if (id.isNull() || value->size() != 36)
        return std::nullopt;
    return id;
}

QString listText(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << QStringLiteral("\"%1\"").arg(name);
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

QByteArray reportLine(const QDateTime &now, const QString &text)
{
    // The remainder is taken in milliseconds: 1700000123456 gives 123456, printed as "123.456 ".
    // It starts again from zero every 1000 s, so a smaller number can follow a larger one. The
    // text is appended outside the format string, so a percent sign in it stays as it is.
    const double seconds = double(now.toMSecsSinceEpoch() % 1000000) / 1000.0;
    return (QString::asprintf("%.3f ", seconds) + text + u'\n').toUtf8();
}

// Both parameters are taken by value, since the coroutine goes on running after its caller has
// returned.
QCoro::Task<> run(QUuid noteId, Services services)
{
    const auto log = services.log;
    const auto wait = [clock = services.clock](Clock::Duration duration) { return clock->sleep(duration); };
    log(QStringLiteral("start ") + noteId.toString(QUuid::WithoutBraces).toLower().left(8));

    QPointer<ChatDetailViewModel> page;
    // Looks once before the first pause, so a page already on screen is found at once.
    for (int look = 0; look < pageLooks && !(page = services.page()); ++look)
        co_await wait(250ms);
    if (!page) {
        log(QStringLiteral("FAIL page never came on screen"));
        co_return;
    }
    co_await wait(3s);
    // The page may have closed during the settling pause; the run then ends with no further line.
    if (!page)
        co_return;

    // The note is copied and its tabs are fixed here, so titles and audio links stay usable if the
    // page goes away. Changes made to the note during the run are not picked up.
    const JournalEntry note = page->entry();
    const QList<MacNoteTab> tabs = MacNoteTab::tabs(note, page->extrasInFlight());
    QStringList names;
    for (const MacNoteTab &tab : tabs)
        names << MacNoteTab::title(tab, note);
    log(QStringLiteral("page up, source=%1, tabs=%2").arg(toString(note.sourceType), listText(names)));

    const Settings &settings = services.settings;
    // An empty order makes the round loops below do nothing when tabs are skipped.
    QList<MacNoteTab> order = settings.skipTabs ? QList<MacNoteTab>() : tabs;
    if (settings.reverse)
        std::reverse(order.begin(), order.end());
    QStringList orderNames;
    for (const MacNoteTab &tab : std::as_const(order))
        orderNames << MacNoteTab::title(tab, note);
    log(QStringLiteral("tab switches animated=%1 order=%2").arg(flagText(settings.animated), listText(orderNames)));

    for (int round = 1; round <= settings.rounds; ++round)
        for (const MacNoteTab &tab : std::as_const(order)) {
            log(QStringLiteral("step tab %1 (round %2)").arg(MacNoteTab::title(tab, note)).arg(round));
            if (page)
                page->setSelectedTab(tab);
            co_await wait(1s);
        }

    // Returns to the default tab, so the next steps start from the same place whichever order the
    // rounds used.
    if (!settings.skipTabs) {
        if (page)
            page->setSelectedTab(MacNoteTab{});
        co_await wait(1s);
    }
    log(QStringLiteral("step ask open"));
    if (page)
        page->setIsAskOpen(true);
    co_await wait(2s);
    // The later passes use the page's own tab order even when the rounds ran in reverse.
    const QList<MacNoteTab> ownOrder = settings.skipTabs ? QList<MacNoteTab>() : tabs;
    for (const MacNoteTab &tab : ownOrder) {
        log(QStringLiteral("step tab %1 with ask open").arg(MacNoteTab::title(tab, note)));
        if (page)
            page->setSelectedTab(tab);
        co_await wait(1s);
    }
    log(QStringLiteral("step ask close"));
    if (page)
        page->setIsAskOpen(false);
    co_await wait(1500ms);

    log(QStringLiteral("step player bar show"));
    if (page)
        page->player().setPresented(true);
    co_await wait(1500ms);
    log(QStringLiteral("step player bar close"));
    if (page) {
        page->player().pause();
        page->player().setPresented(false);
    }
    co_await wait(1500ms);

    // A missing link and an empty one both count as no audio.
    const bool hasRecording = note.audioURL && !note.audioURL->isEmpty();
    const bool hasSummaryAudio = note.audioSummaryURL && !note.audioSummaryURL->isEmpty();
    if (!hasRecording && !hasSummaryAudio) {
        log(QStringLiteral("skip play (no audio on this note)"));
    } else {
        log(QStringLiteral("step play %1 (muted)").arg(hasRecording ? QStringLiteral("recording") : QStringLiteral("audio summary")));
        // A recording is preferred when the note has both. The summary link is read only when
        // there is no recording, and then the test above guarantees that it is present.
        if (page)
            page->player().setSource(hasRecording ? MacNotePlayer::Source{*note.audioURL, MacNotePlayer::Source::Kind::recording,
                                                                          note.audioDuration}
                                                  : MacNotePlayer::Source{*note.audioSummaryURL,
                                                                          MacNotePlayer::Source::Kind::audioSummary,
                                                                          note.audioSummaryDuration});
        co_await wait(4s);
        for (const MacNoteTab &tab : ownOrder) {
            log(QStringLiteral("step tab %1 while playing").arg(MacNoteTab::title(tab, note)));
            if (page)
                page->setSelectedTab(tab);
            co_await wait(2s);
        }
        log(QStringLiteral("step player close"));
        if (page) {
            page->player().pause();
            page->player().setPresented(false);
        }
        co_await wait(1500ms);
    }

    // Looked up only now, so it is the editor that exists after all the earlier steps. It is
    // tested again before losing focus, because the page may rebuild it during the pause.
    QPointer<QQuickItem> editor = services.titleEditor();
    if (!editor) {
        log(QStringLiteral("skip title (no editable title on this note)"));
    } else {
        log(QStringLiteral("step title focus (width %1)").arg(int(editor->width())));
        editor->forceActiveFocus();
        co_await wait(1500ms);
        log(QStringLiteral("step title unfocus"));
        if (editor)
            editor->setFocus(false);
        co_await wait(1500ms);
    }
    // Shows that the process came through every step. It does not show that the page was there
    // throughout, since the steps pass over a page that has gone.
    log(QStringLiteral("DONE survived"));
}

} // namespace NotePageClicksProbe

// Needs both the switch and a valid entry id; without either it returns and starts nothing.
void runNotePageClicksProbeIfRequested(const QStringList &arguments)
{
    if (!hasLaunchSwitch(arguments, QStringLiteral("--probe-note-page-clicks")))
        return;
    const std::optional<QUuid> noteId = NotePageClicksProbe::openEntryLaunchId(arguments);
    if (!noteId)
        return;
    NotePageClicksProbe::Services services;
    // Captures the id by value, because the probe calls this after the function has returned. Each
    // call asks the registry afresh and gives null while no such page is live.
    services.page = [id = *noteId]() -> ChatDetailViewModel * {
        ExtrasPage *page = MacExtrasInFlight::shared().livePage(id);
        return page ? qobject_cast<ChatDetailViewModel *>(page->pageObject()) : nullptr;
    };
    // Takes the first visible window that has a visible item of this name; it does not check which
    // note the window shows.
    services.titleEditor = []() -> QQuickItem * {
        for (QWindow *window : QGuiApplication::topLevelWindows())
            if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->isVisible())
                if (QQuickItem *editor = NotePageClicksProbe::findItem(quick->contentItem(), QStringLiteral("titleEditor")))
                    return editor;
        return nullptr;
    };
    services.log = NotePageClicksProbe::logLine;
    // Keeps an unset variable apart from one set to an empty text, so the defaults apply only when
    // it is really unset.
    services.settings = NotePageClicksProbe::Settings::read([](const char *name) -> std::optional<QString> {
        if (!qEnvironmentVariableIsSet(name))
            return std::nullopt;
        return qEnvironmentVariable(name);
    });
    services.clock = &Clock::system();
    fireAndForget(NotePageClicksProbe::run(*noteId, std::move(services)), QStringLiteral("NotePageClicksProbe"));
}

} // namespace quorvel
