// The title demonstration: the real note page's title editor wraps a long title, takes the caret only on a
// click, saves what is typed, turns pasted line breaks into spaces, ends on Return with an immediate save,
// and keeps the caret when a fresh copy of the note arrives. Every edit stays in memory.
#include "DemoEntryDataStore.h"
#include "DemoWindowClose.h"
#include "EntryPageDemoInput.h"
#include "EntryPageDemoReport.h"
#include "EntryPageDemoRun.h"
#include "EntryPageDemoWindow.h"
#include "FrameReporter.h"

#include "ChatDetailViewModel.h"
#include "TextEditorSync.h"
#include "WindowSnapshot.h"

#include "gateway/SupabaseService.h"
#include "notes/NoteDisplay.h"
#include "notes/NoteRowGateway.h"
#include "support/Clock.h"
#include "support/QuorvelError.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlProperty>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <cmath>

namespace quorvel::EntryPageDemo {

namespace {

// Waits between an action and the look at its result, used in runTitle in the order declared;
// titleClickPause serves twice, for the first click and for the one that brings the caret back. A
// wait that is too short makes a working page fail its check.
constexpr auto titleDrawPause = std::chrono::milliseconds(4000);
constexpr auto titleClickPause = std::chrono::milliseconds(300);
constexpr auto titleSavePause = std::chrono::milliseconds(2000);
constexpr auto titlePastePause = std::chrono::milliseconds(200);
constexpr auto titleReturnPause = std::chrono::milliseconds(100);
constexpr auto titleImmediateSavePause = std::chrono::milliseconds(450);
constexpr auto titleRowPause = std::chrono::milliseconds(1000);

const QString titleIdSwitch = QStringLiteral("--demo-entry-id");
const QString titleTyped = QStringLiteral("Renamed by the entry page probe");
// Holds a line break in three places, at the start, as a CR LF pair in the middle and at the end.
// The later check expects " second line third line ", so the pair has to become one space and not
// two.
const QString titlePasted = QStringLiteral("\nsecond line\r\nthird line\n");

// Builds the note used when no id is given. Its title is long enough that the line count check can
// demand more than one line, and its user id is the owner's, which the page compares when it
// decides on editing.
JournalEntry titleFixtureNote(const QUuid &owner, const QDateTime &now)
{
    JournalEntry entry;
    entry.id = QUuid::createUuid();
    entry.userId = lowerText(owner);
    entry.title = QStringLiteral("Harbour group follow-up: the three-page offer, the photographer for the pricing page, "
                                 "and why Thursday's slot with Greta matters more than it looks");
    entry.timestamp = entry.createdAt = entry.updatedAt = now;
    entry.rawContent = QStringLiteral("Notes from Tuesday's call with the harbour group.");
    entry.aiSummary = QStringLiteral("## The offer\n\nThree pages, sent by Friday.");
    entry.sourceType = EntrySourceType::voice;
    entry.processingStatus = ProcessingStatus::completed;
    return JournalEntry::make(entry);
}

bool isTitleEditor(const QQuickItem *item)
{
    // Null counts as no editor, so the result of titleFirstResponder can be passed in directly,
    // even when nothing has focus or the window is gone.
    return item && hasProbeRole(item, QStringLiteral("titleEditor"));
}

bool titleHasLineBreak(const QString &text)
{
    // Goes by whole code points, not UTF-16 halves, and asks TextEditorSync what a line break is,
    // so the probe and that helper can't disagree on which characters count.
    for (const char32_t scalar : text.toUcs4())
        if (TextEditorSync::isLineBreak(scalar))
            return true;
    return false;
}

// A whole number still shows its fraction ("35.0").
QString titlePointsText(double value)
{
    // A value with a fraction takes Qt's default format of six significant digits: 17.25 stays
    // "17.25", and 1234.5678 reads "1234.57".
    return value == std::floor(value) ? QString::number(value, 'f', 1) : QString::number(value);
}

// The label assistive tools read for the editor: its own, else its enclosing scope's.
QString titleAccessibleName(QQuickItem *editor)
{
    // The editor itself must not be null, because its parent is read while the list is built; the
    // null test inside the loop is there for a missing parent.
    for (QQuickItem *item : {editor, editor->parentItem()}) {
        if (!item)
            continue;
        // The attached name "Accessible" resolves through the item's own QML context. An unset or
        // unresolved name reads as empty text, which sends the loop on to the parent.
        const QString name = QQmlProperty(item, QStringLiteral("Accessible.name"), qmlContext(item)).read().toString();
        if (!name.isEmpty())
            return name;
    }
    return {};
}

// The height the editor's text (or its placeholder while empty) needs at the frame's width.
double titleNeededHeight(QQuickItem *editor, double frameWidth, double lineHeight)
{
    // The placeholder is read from the enclosing scope and the text from the editor, so an empty
    // title is measured by what is drawn in its place.
    QString text = editor->property("text").toString();
    if (text.isEmpty() && editor->parentItem())
        text = editor->parentItem()->property("placeholder").toString();
    if (text.isEmpty())
        return lineHeight;
    const QFontMetricsF metrics(editor->property("font").value<QFont>());
    // The rectangle is ten million units tall, so that width alone decides the wrapping, and at
    // least 1 wide for a frame of no width. A measured height of 69.2 is rounded up to 70, and
    // nothing goes below one line.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::max(1.0, frameWidth), 1e7), Qt::TextWordWrap, text);
    return std::max(std::ceil(bounds.height()), lineHeight);
}

// Sends one key press per UTF-16 unit, with the character as its text and 0 as its key. A
// character outside the basic plane would arrive as two halves, so the typed text should stay
// within it.
void titleTypeText(QQuickWindow *window, const QString &text)
{
    for (const QChar character : text)
        pressKey(window, QString(character), 0);
}

// The editor's own paste path, fed from a data object of its own: the user's clipboard is never touched.
void titlePasteInto(QQuickItem *editor, const QString &text)
{
    QMimeData data;
    data.setText(text);
    // The paste function sits on the editor's parent and is called by name with a QVariant, the
    // type QML functions take. Without a parent nothing is pasted, and the check on the draft then
    // fails.
    if (QQuickItem *scope = editor->parentItem())
        QMetaObject::invokeMethod(scope, "paste", Q_ARG(QVariant, QVariant(data.text())));
}

// Accepts a null window because the demonstration's window can be closed during a pause; its
// QPointer then reads null, and so does the focus.
QQuickItem *titleFirstResponder(QQuickWindow *window)
{
    return window ? window->activeFocusItem() : nullptr;
}

} // namespace

// Gives an id only when the switch is there and its value parses. QUuid::fromString answers
// unreadable text with the null id, which is turned into no value here.
std::optional<QUuid> titleEntryId(const QStringList &arguments)
{
    const std::optional<QString> value = launchValue(arguments, titleIdSwitch);
    if (!value)
        return std::nullopt;
    const QUuid id = QUuid::fromString(*value);
    if (id.isNull())
        return std::nullopt;
    return id;
}

bool titleEntryIdIsInvalid(const QStringList &arguments)
{
    // Tells a bad value from a missing switch, which titleEntryId alone reports alike. Without the
    // switch the fixture note is used; with a bad value the run stops.
    return launchValue(arguments, titleIdSwitch) && !titleEntryId(arguments);
}

QString titleBaseName(const QStringList &arguments)
{
    const std::optional<QUuid> id = titleEntryId(arguments);
    // The first eight characters of the id go into the name shared by the report and the picture,
    // so two ids with the same start also share their file names.
    return id ? QStringLiteral("entry-title-") + lowerText(*id).left(8) : QStringLiteral("entry-title");
}

// The arguments are taken by value, so that the coroutine's own copy lasts across its pauses. The
// clock is only referred to and must live until the run ends.
QCoro::Task<> runTitle(QStringList arguments, Clock &clock)
{
    ProbeReport lines = makeLog();
    const QString baseName = titleBaseName(arguments);
    const QString reportName = baseName + QStringLiteral(".txt");
    // Declared after the log and the name it is given, so it is destroyed before either of them.
    const ReportOnClose closing(lines, reportName);
    // The report's name comes from the id: a value that is no note id never names a file.
    if (titleEntryIdIsInvalid(arguments)) {
        lines.log(failLine(QStringLiteral("the value after --demo-entry-id is not a note id")));
        writeReport(lines.lines(), reportName);
        co_return;
    }
    const std::optional<QUuid> requested = titleEntryId(arguments);
    const std::optional<QUuid> signedIn = co_await waitForSignedInUserId(SupabaseService::shared(), clock);

    // Without a sign-in the made-up owner is also the store's user, so the page may edit its own note.
    const QUuid owner = signedIn.value_or(QUuid::createUuid());
    JournalEntry note;
    if (!requested) {
        note = titleFixtureNote(owner, clock.now());
    } else {
        // An existing note is read through the signed-in service, so an id without a sign-in ends
        // the run here; the fixture has no such need.
        if (!signedIn) {
            lines.log(failedLine(QStringLiteral("not signed in")));
            writeReport(lines.lines(), reportName);
            co_return;
        }
        std::optional<JournalEntry> fetched;
        // Carries the exception out of the handler, so that a failed read and a read that found
        // nothing end in two different report lines.
        std::exception_ptr failure;
        try {
            NoteRowGateway notes(SupabaseService::shared());
            fetched = co_await notes.fetchEntryIfPresent(*requested);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            lines.log(failedLine(QStringLiteral("couldn't read the entry: ") + describeError(failure)));
            writeReport(lines.lines(), reportName);
            co_return;
        }
        if (!fetched) {
            lines.log(failedLine(QStringLiteral("no such entry")));
            writeReport(lines.lines(), reportName);
            co_return;
        }
        note = *fetched;
    }

    auto store = std::make_shared<DemoEntryDataStore>(note, owner, clock);
    // The page model made below holds a bare pointer to the store in its callbacks, so the store
    // has to be kept for the rest of the run and not just for this coroutine.
    keep(store);
    int madeModels = 0;
    int sameService = 0;
    std::shared_ptr<ChatDetailViewModel> page = makePageModel(*store, makeActionService(*store), madeModels, sameService);
    QPointer<QQuickWindow> window = openPage(page);
    if (!window) {
        lines.log(failedLine(QStringLiteral("no window")));
        co_return;
    }
    lines.log(QStringLiteral("entry source=%1 status=%2 hasTitle=%3 ownedByMe=%4 inMemory=%5")
                  .arg(toString(note.sourceType), toString(note.processingStatus),
                       truthText(!note.title.value_or(QString()).isEmpty()), truthText(page->isOwner()),
                       truthText(!requested)));
    // Worked out here from the model's permission and the note's status, and used for the log line
    // alone; the checks below run whatever it says.
    const bool canEditTitle = page->canEdit() && !isInProgress(page->entry().processingStatus);
    lines.log(QStringLiteral("canModifyEntry=%1 canEditTitle=%2 canEditManualEntry=%3")
                  .arg(truthText(page->canEdit()), truthText(canEditTitle), truthText(page->canEditBody())));
    co_await clock.sleep(titleDrawPause);

    // The header's frame is looked up after the drawing pause and used up before the next one,
    // because a later report may change the table the iterator points into.
    const auto reported = FrameReporter::frames().constFind(QStringLiteral("title"));
    if (!window || reported == FrameReporter::frames().cend()) {
        lines.log(failLine(QStringLiteral("the header drew no title editor (static text only)")));
        if (window)
            WindowSnapshot::writePNG(window, baseName);
        writeReport(lines.lines(), reportName);
        co_return;
    }
    // Handed to each check below and read for the closing line. A failed check doesn't end the
    // run, so one report can show several failures.
    bool allPassed = true;
    // The reporter gives a screen place; the checks work in the window's own.
    const QRectF frame = reported->translated(-QPointF(window->position()));
    QPointer<QQuickItem> editor = firstTitleEditor(window->contentItem());
    const double lineHeight = titleLineHeight(window);
    // Rounded, not cut, because a frame may fall slightly short of whole lines: 104 high with
    // lines of 35 gives 2.97 and counts as 3.
    const int lineCount = int(std::round(frame.height() / lineHeight));
    lines.log(QStringLiteral("title editor frame %1, %2 line(s) of %3pt").arg(rectText(frame)).arg(lineCount).arg(titlePointsText(lineHeight)));
    if (!editor) {
        expect(false, QStringLiteral("found the title editor in the window"), lines, allPassed);
    } else {
        const double needed = titleNeededHeight(editor, frame.width(), lineHeight);
        // One point of slack absorbs rounding: a need of 70 passes in a frame of 69.3, while a
        // frame one line short still fails.
        expect(needed <= frame.height() + 1,
               QStringLiteral("the editor is as tall as its text needs (%1pt), so nothing is cut").arg(titlePointsText(needed)),
               lines, allPassed);
        expect(editor->property("text").toString() == note.title.value_or(QString()),
               QStringLiteral("the editor holds the whole title"), lines, allPassed);
        // Checked for the fixture alone, since a requested note may well have a title that fits on
        // one line.
        if (!requested)
            expect(lineCount > 1, QStringLiteral("a long title wraps (%1 lines)").arg(lineCount), lines, allPassed);
        expect(titleAccessibleName(editor) == u"Title", QStringLiteral("the editor's accessibility label is \u201cTitle\u201d"),
               lines, allPassed);
    }

    lines.log(QStringLiteral("before any click, first responder is %1 (window key=%2, app active=%3)")
                  .arg(describeHit(titleFirstResponder(window)), truthText(window->isActive()),
                       truthText(QGuiApplication::applicationState() == Qt::ApplicationActive)));
    // Has to come before the first click, which is meant to move the focus into the title.
    expect(!isTitleEditor(titleFirstResponder(window)), QStringLiteral("opening the page does not put a caret in the title"),
           lines, allPassed);
    // Aims at the middle of the first line, 120 in from the left or a third of the width if that
    // is less: a frame 240 wide is clicked at 80, one 600 wide at 120. The same point is clicked
    // again near the end.
    const QPointF point(frame.left() + std::min(120.0, frame.width() / 3), frame.top() + lineHeight / 2);
    lines.log(QStringLiteral("click point hits ") + describeHit(hitItem(window, point)));
    click(window, point);
    co_await clock.sleep(titleClickPause);
    lines.log(QStringLiteral("after the click, first responder is ") + describeHit(titleFirstResponder(window)));
    // Null when the click missed. Typing and pasting are then skipped, but their checks still run
    // against the unchanged draft and fail.
    QPointer<QQuickItem> caretEditor = isTitleEditor(titleFirstResponder(window)) ? titleFirstResponder(window) : nullptr;
    expect(bool(caretEditor), QStringLiteral("a click puts a caret in the title"), lines, allPassed);

    if (caretEditor && window) {
        // With all text selected, the first key replaces the old title. Otherwise the typed words
        // would be added to it and the comparison below could not match.
        QMetaObject::invokeMethod(caretEditor, "selectAll");
        titleTypeText(window, titleTyped);
    }
    co_await clock.sleep(titleSavePause);
    lines.log(QStringLiteral("draft=\u201c%1\u201d").arg(page->titleDraft()));
    // QList::last needs a list with something in it, so no write at all is read as empty text.
    const QString lastWrite = store->titleWrites.isEmpty() ? QString() : store->titleWrites.last();
    // Both ends have to agree: what the store was asked to write, and the title the page's own
    // entry now holds.
    expect(lastWrite == titleTyped && page->entry().title == titleTyped,
           QStringLiteral("typing reaches the title save (\u201c%1\u201d)").arg(lastWrite), lines, allPassed);

    if (caretEditor) {
        // Puts the caret after the last character, since the next check looks for the pasted words
        // at the end of the draft.
        caretEditor->setProperty("cursorPosition", caretEditor->property("length"));
        titlePasteInto(caretEditor, titlePasted);
    }
    co_await clock.sleep(titlePastePause);
    const QString pasted = page->titleDraft();
    expect(!titleHasLineBreak(pasted) && pasted.endsWith(QStringLiteral(" second line third line ")),
           QStringLiteral("pasted line breaks become spaces (\u201c%1\u201d)").arg(pasted), lines, allPassed);

    // Counted after the paste has settled, so that only a write made from here on can satisfy the
    // check on Return.
    const qsizetype writesBeforeReturn = store->titleWrites.size();
    if (window)
        pressKey(window, QStringLiteral("\r"), Qt::Key_Return);
    co_await clock.sleep(titleReturnPause);
    expect(!isTitleEditor(titleFirstResponder(window)),
           QStringLiteral("Return ends editing (first responder now %1)").arg(describeHit(titleFirstResponder(window))), lines,
           allPassed);
    expect(!titleHasLineBreak(page->titleDraft()), QStringLiteral("Return inserts no line break"), lines, allPassed);
    co_await clock.sleep(titleImmediateSavePause);
    // This runs about 550 ms after Return, 100 and then 450. The size test also guarantees that
    // last has a write to read. The draft ends in the space left by the paste, so the saved title
    // is compared with the trimmed draft.
    expect(store->titleWrites.size() > writesBeforeReturn && store->titleWrites.last() == trimmedWhitespaceAndNewlines(page->titleDraft()),
           QStringLiteral("Return saves at once, not after the debounce"), lines, allPassed);

    // Return took the caret out of the title, so it is put back before the row arrives.
    if (window)
        click(window, point);
    co_await clock.sleep(titleClickPause);
    QPointer<QQuickItem> kept = isTitleEditor(titleFirstResponder(window)) ? titleFirstResponder(window) : nullptr;
    // Hands the page the store's present entry as though a fresh row had come from the server.
    page->serverCopies().adoptServerEntry(store->entry);
    co_await clock.sleep(titleRowPause);
    // Compares the item itself: a rebuilt editor that took the focus would not pass. The test on
    // kept stops two nulls from counting as equal.
    expect(kept && titleFirstResponder(window) == kept.data(), QStringLiteral("the caret stays in the title when a row arrives"),
           lines, allPassed);

    if (window)
        WindowSnapshot::writePNG(window, baseName);
    lines.log(allPassed ? passLine(QStringLiteral("the title wraps, a click puts a caret in it, typing saves it, Return ends it"))
                        : QStringLiteral("FAIL"));
    writeReport(lines.lines(), reportName);
}

} // namespace quorvel::EntryPageDemo
