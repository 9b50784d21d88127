// The extras demonstration, its start and steps 1 to 7: a LinkedIn post, an e-mail draft and an audio
// summary made from "+", typing into the post with the page's autosave, Regenerate and Remove through
// their alerts right after typing, and a Spanish translation made twice.
#include "EntryPageDemoExtras.h"

#include "DemoEntryDataStore.h"
#include "DemoOpenAIChat.h"
#include "DemoTextToSpeech.h"
#include "DemoWindowClose.h"
#include "EntryPageDemoChecks.h"
#include "EntryPageDemoInput.h"
#include "EntryPageDemoReport.h"
#include "EntryPageDemoWindow.h"

#include "ChatDetailViewModel.h"
#include "MacExtrasInFlight.h"
#include "WindowSnapshot.h"

#include "editing/EntryActionService.h"
#include "gateway/SupabaseService.h"
#include "notes/MarkdownBlockParser.h"
#include "notes/TranslationKey.h"
#include "support/Clock.h"

#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace quorvel::EntryPageDemo {

namespace {

// A make takes the stub's 400 ms pause plus store calls of 200 ms each, far below the limit given
// to the waits.
constexpr std::chrono::milliseconds storeDelay{200};
constexpr double makingTimeout = 8.0;
const QString typedOnPost = QStringLiteral("\n\nEdited on this computer.");
// This text and the next are typed just before the edit is thrown away. The run later searches the
// store's writes for them, so neither may occur in a stub's text, or the search would find it
// there.
const QString typedBeforeRegenerate = QStringLiteral(" And once more.");
const QString typedBeforeRemove = QStringLiteral("\n\nP.S. Typed just before Remove.");

QString plain(const QString &markdown)
{
    return MarkdownBlockParser::plainText(markdown);
}

// Each character as a key press and release, the way a person types it, at the end of the editor's text.
// The window gets the keys when the editor holds its keyboard; else the editor itself does.
void typeAtEnd(QQuickWindow *window, QQuickItem *editor, const QString &text)
{
    // With no editor on screen nothing is typed, and in step 4 the comparison with the saved text
    // then reports the failure.
    if (!editor)
        return;
    editor->forceActiveFocus(Qt::OtherFocusReason);
    // The expected text is the old text plus the typed one, which holds only if typing starts at
    // the very end.
    editor->setProperty("cursorPosition", editor->property("length"));
    for (const QChar character : text) {
        // A line break goes out as the Return key with a carriage return as its text, which is
        // what a real key press delivers.
        const bool newLine = character == u'\n';
        const QString keyText = newLine ? QStringLiteral("\r") : QString(character);
        // Printable ASCII keys carry their upper-case code, as Qt names them.
        const int key = newLine ? int(Qt::Key_Return) : int(character.toUpper().unicode());
        // Asked again for each character, because handling one key may move the focus before the
        // next.
        if (window && window->activeFocusItem() == editor) {
            pressKey(window, keyText, key);
            continue;
        }
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, keyText);
        QCoreApplication::sendEvent(editor, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, keyText);
        QCoreApplication::sendEvent(editor, &up);
    }
}

// An editor that exists but is hidden is passed over, so the result belongs to the tab on screen.
// Null when there is no window or no such editor.
QQuickItem *shownEditor(QQuickWindow *window)
{
    return window ? firstSubview(window->contentItem(), [](const QQuickItem *item) {
        return item->isVisible() && hasProbeRole(item, QStringLiteral("plainEditor"));
    })
                  : nullptr;
}

// The whole title has to match; null when no button carries it.
const QQuickItem *buttonTitled(const Sheet &sheet, const QString &title)
{
    for (const QQuickItem *button : sheet.buttons)
        if (buttonDescription(button).title == title)
            return button;
    return nullptr;
}

// The alert alone, cut out of a picture of its window.
void photographSheet(QQuickWindow *window, const Sheet &sheet, const QString &name, ProbeReport &lines)
{
    // A window that isn't shown gives a null picture, whose empty rectangle makes the cut empty
    // too, so no file is written. The report line is logged either way.
    QImage picture = WindowSnapshot::isShown(window) ? window->grabWindow() : QImage();
    const QRectF frame(sheet.dialog->property("x").toReal(), sheet.dialog->property("y").toReal(),
                       sheet.dialog->property("width").toReal(), sheet.dialog->property("height").toReal());
    // Picture pixels per window unit: a 1200-wide window grabbed at 2400 pixels gives 2, so a
    // dialog at x 400, 300 wide, is cut from pixel 800 at a width of 600. The fallback of 1 avoids
    // dividing by a zero width.
    const qreal scale = picture.isNull() || !window->width() ? 1.0 : qreal(picture.width()) / window->width();
    // Rounded outwards so no edge of the dialog is lost, then clipped to the picture because a
    // copy reaching beyond it would be padded with blank pixels.
    const QRect cut = QRectF(frame.topLeft() * scale, frame.size() * scale).toAlignedRect() & picture.rect();
    if (!cut.isEmpty())
        WindowSnapshot::writeBitmapPNG(picture.copy(cut), name, QStringLiteral("%1x%2").arg(cut.width()).arg(cut.height()));
    lines.log(pictureLine(name, window));
}

// A quoted text keeps the report's one line per check.
QString onOneLine(QString text)
{
    return text.replace(u'\n', u' ');
}

// Closes the bracket that the caller's text opens.
QString samplesText(const TabWatch &watch)
{
    return QString::number(watch.samples) + QStringLiteral(" samples)");
}

// Steps 1 to 3 follow one pattern: start the make, watch its tab until the make ends or the limit
// is reached, then compare the note in the store with the page and read the toast. Later steps
// build on the post and the draft made here.
QCoro::Task<> makeFirstExtras(ExtrasWorld &world)
{
    ChatDetailViewModel &page = *world.page;
    const DemoEntryDataStore &store = *world.store;
    const MacNoteTab linkedInTab = MacNoteTab::artifact(ArtifactKind::linkedIn);
    // The stub counts from 1, so the first post is take 1, and the note is expected to hold it
    // without its Markdown. Step 4 appends its typing to this same text.
    world.plainPost = plain(expectedLinkedInPost(1));

    world.lines.log(QStringLiteral("1. \"+\" \u2192 LinkedIn post"));
    page.extras().generateExtra(ArtifactKind::linkedIn);
    // No wait may come between the request and these two checks: they are about the state the call
    // itself leaves behind, before the stub's pause is over.
    world.tally(page.extras().isMakingExtra(ArtifactKind::linkedIn) && page.selectedTab() == linkedInTab
                    && visibleTabs(page).contains(linkedInTab),
                QStringLiteral("the tab shows at once, selected, with its status line"));
    world.tally(!page.extras().availableExtras().contains(ArtifactKind::linkedIn),
                QStringLiteral("\"+\" leaves out the kind being made"));
    TabWatch watch = co_await watchTab(ArtifactKind::linkedIn, world.page, makingTimeout, world.clock);
    world.tally(watch.finished && store.entry.linkedInPost == world.plainPost,
                QStringLiteral("linked_in_post holds the post, Markdown taken out (\u201c") + onOneLine(world.plainPost.left(40))
                    + QStringLiteral("\u2026\u201d)"));
    world.tally(page.entry().linkedInPost == world.plainPost && page.selectedTab() == linkedInTab
                    && visibleTabs(page).contains(linkedInTab),
                QStringLiteral("the page shows it on its tab"));
    // The end state alone wouldn't show a tab that vanished for a moment between making and
    // saving; the samples taken along the way do.
    world.tally(watch.missing == 0, QStringLiteral("the tab never left the strip while it was made (") + samplesText(watch));
    world.tally(world.toastReads(page, QStringLiteral("LinkedIn saved")), QStringLiteral("toast \u201cLinkedIn saved\u201d, no error line"));
    co_await world.clock.sleep(Clock::Duration(400));

    snapshot(QStringLiteral("entry-extras-1-linkedin"), world.window, world.lines);
    world.lines.log(QStringLiteral("2. \"+\" \u2192 Email draft"));
    world.plainDraft = plain(expectedEmailDraft(1));
    page.extras().generateExtra(ArtifactKind::email);
    watch = co_await watchTab(ArtifactKind::email, world.page, makingTimeout, world.clock);
    world.tally(watch.finished && store.entry.emailDraft == world.plainDraft && page.entry().emailDraft == world.plainDraft,
                QStringLiteral("email_draft holds the draft, and the page shows it"));
    world.tally(watch.missing == 0, QStringLiteral("the tab never left the strip while it was made (") + samplesText(watch));
    world.tally(world.toastReads(page, QStringLiteral("Email saved")), QStringLiteral("toast \u201cEmail saved\u201d, no error line"));

    world.lines.log(QStringLiteral("3. \"+\" \u2192 Listen"));
    page.extras().generateExtra(ArtifactKind::listen);
    watch = co_await watchTab(ArtifactKind::listen, world.page, makingTimeout, world.clock);
    const std::optional<QString> lastPath = store.uploads.isEmpty() ? std::nullopt : std::optional<QString>(store.uploads.last());
    QString fileName = QStringLiteral("none");
    if (lastPath) {
        // Only the last part of the path is reported, and skipping empty parts keeps a trailing
        // slash from giving an empty name.
        const QStringList parts = lastPath->split(u'/', Qt::SkipEmptyParts);
        if (!parts.isEmpty())
            fileName = parts.last();
    }
    // `lastPath` is tested by itself because two empty optionals compare equal: with no upload and
    // no saved path, the comparisons alone would pass.
    world.tally(watch.finished && lastPath && store.entry.audioSummaryURL == lastPath && page.entry().audioSummaryURL == lastPath,
                QStringLiteral("audio_summary_url holds the made-up path of an mp3 kept nowhere (") + fileName + u')');
    // The list is tested for being empty first, since last() needs an element.
    world.tally(!world.speech->texts.isEmpty() && world.speech->texts.last() == plain(world.fixture.aiSummary.value_or(QString())),
                QStringLiteral("the stub voice was given the summary with its Markdown taken out"));
    world.tally(watch.missing == 0, QStringLiteral("the tab never left the strip while it was made (") + samplesText(watch));
    world.tally(world.toastReads(page, QStringLiteral("Audio summary saved")),
                QStringLiteral("toast \u201cAudio summary saved\u201d, no error line"));
    co_await world.clock.sleep(Clock::Duration(400));
}

// Steps 4 and 5 need the post from step 1. The first lets the autosave run its course; the second
// starts a remake while newer typing is still unsaved, and checks that this typing is dropped.
QCoro::Task<> typeAndRegenerate(ExtrasWorld &world)
{
    ChatDetailViewModel &page = *world.page;
    const DemoEntryDataStore &store = *world.store;

    snapshot(QStringLiteral("entry-extras-2-listen"), world.window, world.lines);
    world.lines.log(QStringLiteral("4. Typing into the LinkedIn post"));
    page.setSelectedTab(MacNoteTab::artifact(ArtifactKind::linkedIn));
    // The editor is found by being visible, so the newly selected tab gets time to appear before
    // the typing looks for it.
    co_await world.clock.sleep(Clock::Duration(400));
    const QString typed = world.plainPost + typedOnPost;
    typeAtEnd(world.window, shownEditor(world.window), typedOnPost);
    // The autosave's 0.8 s pause and a 200 ms store call come to 1 s, which leaves 0.6 s to spare.
    co_await world.clock.sleep(Clock::Duration(1600));
    world.tally(store.entry.linkedInPost == typed && page.entry().linkedInPost == typed,
                QStringLiteral("the typed text is saved to linked_in_post after the 0.8 s pause"));
    // Looked up again instead of reusing the item typed into, since the page may have changed
    // during the wait.
    QQuickItem *editor = shownEditor(world.window);
    world.tally(editor && editor->property("text").toString() == typed, QStringLiteral("the editor on the tab shows the typed text"));
    world.tally(editor && accessibleName(editor) == u"LinkedIn post",
                QStringLiteral("the editor's accessibility label is \u201cLinkedIn post\u201d"));
    world.tally(!page.sheets().topBanner(), QStringLiteral("no error line"));
    snapshot(QStringLiteral("entry-extras-3-typed"), world.window, world.lines);

    world.lines.log(QStringLiteral("5. \u2026 \u2192 Regenerate LinkedIn, right after more typing"));
    typeAtEnd(world.window, shownEditor(world.window), typedBeforeRegenerate);
    page.extras().requestRegenerate(ArtifactKind::linkedIn);
    world.tally(page.extras().extraToConfirm() == ChatDetailExtraConfirmation::regenerate(ArtifactKind::linkedIn)
                    && !page.extras().isMakingExtra(ArtifactKind::linkedIn),
                QStringLiteral("it asks first (the post has text), and nothing is made yet"));
    // Long enough for the alert to come up, yet shorter than the 0.8 s autosave pause. A longer
    // wait could let the typing be saved before the remake starts, and the check that it never
    // reaches the note would fail.
    co_await world.clock.sleep(Clock::Duration(600));
    if (const std::optional<Sheet> alert = sheet(world.window)) {
        world.lines.log(QStringLiteral("  the alert is up as a sheet on the page's window"));
        const QStringList texts = sheetTexts(*alert);
        world.tally(texts.contains(QStringLiteral("Regenerate the LinkedIn post?"))
                        && texts.contains(QStringLiteral("Your edits to this post will be replaced.")),
                    QStringLiteral("it reads \u201cRegenerate the LinkedIn post?\u201d / \u201cYour edits to this post will be replaced.\u201d"));
        QStringList described;
        for (const QQuickItem *button : alert->buttons)
            described.append(describeButton(button));
        world.lines.log(QStringLiteral("  alert buttons: ") + described.join(QStringLiteral(", ")));
        const ButtonDescription regenerate = buttonDescription(buttonTitled(*alert, QStringLiteral("Regenerate")));
        const ButtonDescription cancel = buttonDescription(buttonTitled(*alert, QStringLiteral("Cancel")));
        world.tally(regenerate.title == u"Regenerate" && regenerate.key == ButtonDescription::Key::returnKey && !regenerate.destructive
                        && cancel.title == u"Cancel" && cancel.key == ButtonDescription::Key::escape,
                    QStringLiteral("Regenerate is the default button (Return), not destructive; Cancel takes Esc"));
        photographSheet(world.window, *alert, QStringLiteral("entry-extras-4-regenerate-alert"), world.lines);
    } else {
        world.lines.log(QStringLiteral("  FAIL the alert is up (no sheet found: %1 windows)").arg(QGuiApplication::allWindows().size()));
        // The line above is logged directly, so the failure has to be added to the count here as
        // well.
        ++world.failed;
    }
    // No button is pressed: the script takes the question down and starts the remake with its own
    // call.
    page.extras().setExtraToConfirm(std::nullopt);
    page.extras().generateExtra(ArtifactKind::linkedIn);
    const TabWatch watch = co_await watchTab(ArtifactKind::linkedIn, world.page, makingTimeout, world.clock);
    // Step 1 used up take 1, so the remade post must be take 2.
    const QString remade = plain(expectedLinkedInPost(2));
    // The note and the page must both show the new post, and no draft may be left for it; a
    // remaining entry would mean the page still holds an edit of its own.
    world.tally(watch.finished && store.entry.linkedInPost == remade && page.extraDrafts().artifactText(ArtifactKind::linkedIn) == remade
                    && page.extraDrafts().artifactDrafts().count(ArtifactKind::linkedIn) == 0,
                QStringLiteral("the remade post replaces the typed text, in the note and on the page"));
    world.tally(watch.missing == 0, QStringLiteral("the tab stayed in the strip through the remake (") + samplesText(watch));
    // One call from step 1 and one from here; merely asking for confirmation must not cost a call.
    world.tally(world.chat->linkedInCalls == 2, QStringLiteral("two model calls for two LinkedIn makes"));
    // Longer than the 0.8 s autosave pause plus a 200 ms store call, so a save still pending from
    // the typing would have landed by now. The search then covers all recorded writes, which
    // catches the typed text even if something replaced it afterwards.
    co_await world.clock.sleep(Clock::Duration(1500));
    world.tally(store.entry.linkedInPost == remade
                    && !extraWritten(typedBeforeRegenerate.trimmed(), QStringLiteral("linked_in_post"), store),
                QStringLiteral("the text typed just before the Regenerate never reaches the note"));
    world.tally(!page.sheets().topBanner(), QStringLiteral("no error line"));
}

// Step 6 needs the draft from step 2 and repeats the unsaved-typing case for a removal; step 7
// makes the same translation twice.
QCoro::Task<> removeAndTranslate(ExtrasWorld &world)
{
    ChatDetailViewModel &page = *world.page;
    const DemoEntryDataStore &store = *world.store;

    world.lines.log(QStringLiteral("6. \u2026 \u2192 Remove Email, right after typing"));
    page.setSelectedTab(MacNoteTab::artifact(ArtifactKind::email));
    co_await world.clock.sleep(Clock::Duration(300));
    typeAtEnd(world.window, shownEditor(world.window), typedBeforeRemove);
    page.extras().setExtraToConfirm(ChatDetailExtraConfirmation::remove(ArtifactKind::email));
    // Kept under the 0.8 s autosave pause, like the wait before the Regenerate alert, so the
    // typing is still unsaved when the draft is removed.
    co_await world.clock.sleep(Clock::Duration(500));
    if (const std::optional<Sheet> alert = sheet(world.window)) {
        const QQuickItem *remove = buttonTitled(*alert, QStringLiteral("Remove"));
        world.tally(sheetTexts(*alert).contains(QStringLiteral("Remove the email draft?")) && remove
                        && buttonDescription(remove).destructive,
                    QStringLiteral("Remove asks first (\u201cRemove the email draft?\u201d, a destructive Remove)"));
    } else {
        world.lines.log(QStringLiteral("  FAIL Remove asks first (no sheet found)"));
        ++world.failed;
    }
    page.extras().setExtraToConfirm(std::nullopt);
    page.extras().removeExtra(ArtifactKind::email);
    // Checked without a wait, because the page has to change at once. The store is looked at only
    // after the next pause, as its calls take 200 ms and a late autosave needs time to show
    // itself.
    world.tally(!page.entry().emailDraft && !visibleTabs(page).contains(MacNoteTab::artifact(ArtifactKind::email))
                    && page.selectedTab() == MacNoteTab::summary(),
                QStringLiteral("the Email tab goes at once, and the page is back on Summary"));
    co_await world.clock.sleep(Clock::Duration(1600));
    world.tally(!store.entry.emailDraft && !extraWritten(typedBeforeRemove.trimmed(), QStringLiteral("email_draft"), store),
                QStringLiteral("email_draft is cleared, and the typed text never reaches the note"));
    world.tally(world.toastReads(page, QStringLiteral("Email removed")), QStringLiteral("toast \u201cEmail removed\u201d, no error line"));

    world.lines.log(QStringLiteral("7. \"+\" \u2192 Translate \u25b8 Spanish, then \u2026 \u2192 Translate Again"));
    page.translation().translateSummary(QStringLiteral("Spanish"), false);
    world.tally(page.isTranslating() && page.selectedTab() == MacNoteTab::summary(),
                QStringLiteral("\u201cTranslating\u2026\u201d on the Summary tab"));
    bool done = co_await waitForTranslation(world.page, makingTimeout, world.clock, world.inFlight);
    const QString key = QStringLiteral("es");
    const QString first = expectedSpanishSummary(1);
    // Unlike the post and the e-mail draft, a translation is expected with its Markdown intact, so
    // the text is compared without going through plain().
    world.tally(done && store.entry.translations.value(key) == first && page.entry().translations.value(key) == first
                    && page.translation().summaryLanguage() == key,
                QStringLiteral("saved under \"es\" with its Markdown, and on screen"));
    world.tally(world.toastReads(page, QStringLiteral("Translated to Spanish")),
                QStringLiteral("toast \u201cTranslated to Spanish\u201d, no error line"));
    co_await world.clock.sleep(Clock::Duration(400));
    snapshot(QStringLiteral("entry-extras-5-spanish"), world.window, world.lines);
    // Spanish is already saved at this point, so the stub's second version and a call count of 2
    // show that the text was made anew and not taken from the note.
    page.translation().translateSummary(TranslationKey::displayName(key), true);
    done = co_await waitForTranslation(world.page, makingTimeout, world.clock, world.inFlight);
    const QString second = expectedSpanishSummary(2);
    world.tally(done && store.entry.translations.value(key) == second && page.entry().translations.value(key) == second
                    && world.chat->translateCalls == 2,
                QStringLiteral("Translate Again remakes it (a second model call)"));
}

} // namespace

// Builds the demonstration's own store, stubs, action service, window and page, then runs the
// steps over one shared ExtrasWorld. When a wait throws DemoWindowClosed, the remaining steps are
// skipped, but the report is still written.
QCoro::Task<> runExtras(Clock &clock)
{
    ExtrasWorld world(clock);
    const std::optional<QUuid> signedIn = co_await waitForSignedInUserId(SupabaseService::shared(), clock);
    // With nobody signed in, the note gets a random owner id, while the store is still handed the
    // empty optional.
    world.fixture = extrasFixtureNote(signedIn.value_or(QUuid::createUuid()), clock.now());
    world.noteId = world.fixture.id;
    world.store = std::make_shared<DemoEntryDataStore>(world.fixture, signedIn, clock);
    world.store->delay = storeDelay;
    world.chat = std::make_shared<DemoOpenAIChat>(clock);
    world.speech = std::make_shared<DemoTextToSpeech>(clock);
    // The service gets a reference and plain pointers, so holding on to the service alone is no
    // guarantee for the store and the stubs; all four are kept below.
    world.actions = makeActionService(*world.store, world.chat.get(), world.speech.get());
    // Pages that were left may still finish their work over these after the run.
    for (const std::shared_ptr<void> &part : {std::shared_ptr<void>(world.store), std::shared_ptr<void>(world.chat),
                                              std::shared_ptr<void>(world.speech), std::shared_ptr<void>(world.actions)})
        keep(part);
    world.window = makeWindow();
    // The delay is printed in seconds, so 200 ms reads as "0.2s per store call".
    world.lines.log(QStringLiteral("A fictional voice note, in memory only. Stub OpenAI and stub voice, ")
                    + QString::number(std::chrono::duration<double>(world.store->delay).count())
                    + QStringLiteral("s per store call."));
    // The report is written on this path too, so a run without a window still leaves its reason
    // behind.
    if (!world.window) {
        world.lines.log(failedLine(QStringLiteral("no window")));
        writeReport(world.lines.lines(), QStringLiteral("entry-extras.txt"));
        co_return;
    }
    world.page = world.makePage();
    world.show(world.page);
    try {
        // The first wait is already inside the try block, so closing the window this early is
        // reported like any later close.
        co_await clock.sleep(Clock::Duration(3000));

        // Compares addresses: the page must use this very service object, and that object must not
        // be the app's shared one.
        world.tally(&world.page->actions() == world.actions.get() && world.actions.get() != &EntryActionService::shared(),
                    QStringLiteral("the page's extras service is the demo's own (stub OpenAI, stub voice, the in-memory note), not .shared"));
        world.tally(world.inFlight.livePage(world.noteId) == world.page.get(),
                    QStringLiteral("the page on screen is registered for the note"));
        // The order is fixed: typing needs the post made first, and the removal needs the e-mail
        // draft.
        co_await makeFirstExtras(world);
        co_await typeAndRegenerate(world);
        co_await removeAndTranslate(world);
        co_await runSlowAndFailingExtras(world);
    } catch (const DemoWindowClosed &) {
        // The stop is a failure of the run: the RESULT line a reader or a script takes says so.
        world.lines.log(windowClosedLine());
        // Raised before the RESULT line is put together: a run stopped after 12 passes and no
        // failures reads "RESULT 12 PASS, 1 FAIL".
        ++world.failed;
        world.lines.log(QStringLiteral("RESULT %1 PASS, %2 FAIL").arg(world.passed).arg(world.failed));
    }
    writeReport(world.lines.lines(), QStringLiteral("entry-extras.txt"));
}

} // namespace quorvel::EntryPageDemo
