/*
 * Runs a demonstration and scripted probes of the capture card when the matching launch switch is
 * present. The probes are detached coroutines that hold the card through a QPointer, wait on its
 * clock for the interface to settle, and check that the card still exists before touching it
 * again. The paste probe sends Qt input events to the focused editor and compares the outcome in
 * both the composer and the field. Both probes end by writing a report and quitting the
 * application.
 */
#include "CaptureIslandLaunch.h"

#include "CaptureIslandState.h"
#include "DemoScratchFolders.h"
#include "MainWindowActivator.h"
#include "ModuleWindow.h"
#include "AppCommands.h"
#include "capture/CaptureComposer.h"
#include "ProbeFrame.h"
#include "WindowSnapshot.h"
#include "support/Clock.h"
#include "support/Color.h"
#include "support/FireAndForget.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

using namespace std::chrono_literals;

namespace quorvel::CaptureIslandLaunch {

namespace {

// findComposerField() recognises the field by this exact text, so a changed placeholder in the
// interface must be changed here too, or the paste probe reports that there is no composer field.
const QString composerPlaceholder = QStringLiteral("Write a note…");

QCoro::Task<> probeWait(Clock *clock, std::chrono::milliseconds span)
{
    co_await clock->sleep(span);
}

QString fieldText(QQuickItem *field)
{
    return field ? field->property("text").toString() : QString();
}

QString linkText(const CaptureComposer &composer)
{
    return composer.link() ? composer.link()->toString() : QStringLiteral("none");
}

// Text arrives at the focused editor as the input method commits it: one insertion at the caret.
void insertAtCaret(QQuickItem *field, const QString &text)
{
    // Callers pass a QPointer, which turns into null once the editor is destroyed; the input is
    // then dropped.
    if (!field)
        return;
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}

// Sends a press and a release for one character, so an address reaches the editor piece by piece
// and not as a single insertion.
void typeCharacter(QQuickItem *field, QChar character)
{
    if (!field)
        return;
    // Qt's key codes for Latin letters are those of the capitals: 'h' is sent as key 0x48 with the
    // text "h", while ':' keeps its own code 0x3A.
    const int key = character.isLetter() ? int(character.toUpper().unicode()) : int(character.unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
    QCoreApplication::sendEvent(field, &release);
}

bool isTextEditor(const QQuickItem *item)
{
    // Compared by class name because the C++ headers of these Qt Quick types are private.
    return item && (item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput"));
}

QCoro::Task<> runImporterProbe(QPointer<CaptureIslandState> island)
{
    // A QCoro task runs at once up to its first suspension, so the card is still alive here. After
    // each wait the pointer may be null.
    Clock *clock = &island->clock();
    QStringList lines;
    co_await probeWait(clock, 3000ms);
    const CaptureIslandState::ImporterKind kinds[] = {CaptureIslandState::ImporterKind::photo,
                                                       CaptureIslandState::ImporterKind::file};
    for (int index = 0; index < 2 && island; ++index) {
        island->setImporterKind(kinds[index]);
        co_await probeWait(clock, 2500ms);
        // A card destroyed during the wait ends the loop, and the report then holds just the kinds
        // already tried.
        if (!island)
            break;
        QObject *panel = island->view() ? island->view()->findChild<QObject *>(QStringLiteral("captureImporter")) : nullptr;
        const bool presented = panel && panel->property("isOpen").toBool();
        lines.append((index == 0 ? QStringLiteral("photo") : QStringLiteral("file")) + QStringLiteral(": ")
                     + (presented ? QStringLiteral("PRESENTED") : QStringLiteral("NOTHING")));
        // The panel is closed and the kind cleared before the next round, so the second result
        // cannot come from the first panel still being open.
        if (presented)
            QMetaObject::invokeMethod(panel, "close");
        island->setImporterKind(std::nullopt);
        // The pause is needed only between the two kinds. With it, the waits add up to 3000 + 2500
        // + 3000 + 2500 ms, or 11 seconds.
        if (index == 0)
            co_await probeWait(clock, 3000ms);
    }
    writeReport(lines, QStringLiteral("capture-importer.txt"));
    AppCommands::quitCurrent();
}

// Returns the report's lines. If the card goes away midway, the lines gathered so far are returned
// without a PASS or FAIL line.
QCoro::Task<QStringList> pasteProbeLines(QPointer<CaptureIslandState> island)
{
    Clock *clock = &island->clock();
    co_await probeWait(clock, 4000ms);
    if (!island)
        co_return QStringList{QStringLiteral("FAIL — no composer field in any window")};
    CaptureComposer &composer = island->composer();
    composer.setMode(CaptureMode::note);

    QQuickWindow *window = nullptr;
    QQuickItem *field = nullptr;
    // The card may stand in the main window or in its own, so the visible Quick windows are
    // searched and the first one holding the field is used.
    for (QWindow *candidate : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(candidate);
        if (!quick || !quick->isVisible())
            continue;
        if ((field = findComposerField(quick->contentItem()))) {
            window = quick;
            break;
        }
    }
    if (!field)
        co_return QStringList{QStringLiteral("FAIL — no composer field in any window")};
    QPointer<QQuickWindow> guardedWindow = window;
    field->forceActiveFocus(Qt::OtherFocusReason);
    co_await probeWait(clock, 500ms);
    if (!island || !guardedWindow)
        co_return QStringList{QStringLiteral("FAIL — no composer field in any window")};
    // The item with the placeholder need not be the one that takes the caret, so input goes to
    // whichever item really got the focus, provided it is a text editor.
    QQuickItem *editor = guardedWindow->activeFocusItem();
    if (!isTextEditor(editor))
        co_return QStringList{QStringLiteral("FAIL — the field would not take the caret; first responder is ")
                              + (editor ? QString::fromLatin1(editor->metaObject()->className()) : QStringLiteral("nil"))};
    QPointer<QQuickItem> text = editor;

    QStringList lines;
    insertAtCaret(text, QStringLiteral("what is the hook "));
    co_await probeWait(clock, 400ms);
    // The link goes in as one insertion of many characters, like a paste, separate from the words
    // before it.
    insertAtCaret(text, sampleVideoLink);
    co_await probeWait(clock, 900ms);
    if (!island)
        co_return lines;
    lines.append(QStringLiteral("after the paste: chip=") + linkText(composer) + QStringLiteral(" model=“") + composer.text()
                 + QStringLiteral("” field=“") + fieldText(text) + QStringLiteral("”"));
    // Lifting the link into the chip must also take the space before it: "what is the hook " plus
    // the link has to leave "what is the hook" in both the model and the field.
    const bool pasted = composer.link() == QUrl(sampleVideoLink) && composer.text() == u"what is the hook"
                        && fieldText(text) == u"what is the hook";
    if (guardedWindow)
        WindowSnapshot::writePNG(guardedWindow, QStringLiteral("capture-paste"));

    // Releasing the link is expected to put it back into the text, this time with the space
    // between the words and the address.
    composer.releaseLink();
    co_await probeWait(clock, 900ms);
    if (!island)
        co_return lines;
    lines.append(QStringLiteral("after ✕: chip=") + linkText(composer) + QStringLiteral(" field=“") + fieldText(text)
                 + QStringLiteral("”"));
    const bool removed = !composer.link() && fieldText(text) == QStringLiteral("what is the hook ") + sampleVideoLink;

    composer.setText(QString());
    co_await probeWait(clock, 400ms);
    // Sixteen characters at 20 ms each take about 320 ms, and the card is checked before each one
    // because it can vanish between keys.
    for (const QChar character : exampleAddress) {
        if (!island)
            co_return lines;
        typeCharacter(text, character);
        co_await probeWait(clock, 20ms);
    }
    co_await probeWait(clock, 700ms);
    if (!island)
        co_return lines;
    lines.append(QStringLiteral("after typing a link: chip=") + linkText(composer) + QStringLiteral(" field=“")
                 + fieldText(text) + QStringLiteral("”"));
    // The opposite of the paste: the typed address must stay in the field whole, and no chip may
    // appear.
    const bool typed = !composer.link() && fieldText(text) == exampleAddress;

    const auto word = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    // One failed stage is named by its flag, as in "FAIL (pasted=true removed=false typed=true)".
    lines.append(pasted && removed && typed ? QStringLiteral("PASS")
                                            : QStringLiteral("FAIL (pasted=%1 removed=%2 typed=%3)")
                                                  .arg(word(pasted), word(removed), word(typed)));
    composer.setText(QString());
    co_return lines;
}

QCoro::Task<> runPasteProbe(QPointer<CaptureIslandState> island)
{
    QCoro::Task<QStringList> probing = pasteProbeLines(island);
    const QStringList lines = co_await std::move(probing);
    writeReport(lines, QStringLiteral("capture-paste.txt"));
    AppCommands::quitCurrent();
}

} // namespace

bool clicksThroughTheCard(const QStringList &arguments)
{
    // A new switch that needs the stand-alone window has to be added to this test as well.
    return hasLaunchSwitch(arguments, demoAttachmentsSwitch) || hasLaunchSwitch(arguments, importerProbeSwitch)
           || hasLaunchSwitch(arguments, pasteProbeSwitch);
}

std::unique_ptr<QQuickWindow> showStandAloneIfRequested(QQmlEngine &engine, const QStringList &arguments)
{
    if (!clicksThroughTheCard(arguments))
        return nullptr;
    std::unique_ptr<QQuickWindow> window(createModuleWindow(engine, QStringLiteral("Capture/card/CaptureIslandWindow.qml")));
    presentInFront(window.get());
    // "--snapshot <name>" photographs this window unless a route switch brings the main window up for it.
    if (window && !MainWindowActivator::launchRequestsMainWindow(arguments))
        WindowSnapshot::scheduleIfRequested(window.get(), arguments, Clock::system());
    return window;
}

void runSwitches(CaptureIslandState &island)
{
    seedDemoAttachmentsIfRequested(island);
    startImporterProbeIfRequested(island);
    startPasteProbeIfRequested(island);
}

QImage whiteboardPicture()
{
    QImage picture(600, 600, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    const Color &pink = Color::brandPink();
    picture.fill(QColor::fromRgbF(float(pink.red), float(pink.green), float(pink.blue), float(pink.opacity)));
    QPainter painter(&picture);
    // A margin of 90 px on both sides of the 420 px square fills the 600 px canvas.
    painter.fillRect(QRect(90, 90, 420, 420), Qt::white);
    return picture;
}

void seedDemoAttachmentsIfRequested(CaptureIslandState &island)
{
    // Existing attachments stop the seeding, so a card that appears again with its files still
    // attached does not get a second pair.
    if (!hasLaunchSwitch(island.arguments(), demoAttachmentsSwitch) || !island.composer().attachments().isEmpty())
        return;
    // The card reads both files as it attaches them; then the folder goes (and at the latest with the run).
    const QString folder = DemoScratchFolders::create(DemoScratchFolders::captureCard);
    if (folder.isEmpty())
        return;
    // Connected before the files are attached so that the signal cannot be missed. It fires once,
    // so later attachments do not trigger the removal again, and the lambda keeps its own copy of
    // the path.
    QObject::connect(&island, &CaptureIslandState::attachingFinished, &island, [folder] { DemoScratchFolders::remove(folder); },
                     Qt::SingleShotConnection);
    const QString notesPath = folder + QStringLiteral("/Q3 planning notes.txt");
    QSaveFile notes(notesPath);
    if (notes.open(QIODevice::WriteOnly)) {
        notes.write(QStringLiteral("Ship the Linux app before the end of the quarter\nHire a product designer\n"
                                   "Renew the code-signing certificate")
                        .toUtf8());
        // QSaveFile writes to a temporary file; the notes appear under their real name only after
        // this commit, which must come before they are attached.
        notes.commit();
    }
    const QString picturePath = folder + QStringLiteral("/whiteboard.png");
    const QImage picture = whiteboardPicture();
    if (!picture.isNull())
        picture.save(picturePath, "PNG");
    // In one call: a photo prepared before its queue is read on would end the attaching, and the folder with it,
    // before the notes were queued.
    island.attachFiles({QUrl::fromLocalFile(picturePath), QUrl::fromLocalFile(notesPath)});
    island.composer().setText(QStringLiteral("pull all my to-dos out of this"));
}

void startImporterProbeIfRequested(CaptureIslandState &island)
{
    static bool started = false;
    if (started || !hasLaunchSwitch(island.arguments(), importerProbeSwitch))
        return;
    // Set before the launch because the coroutine starts running inside the call. The flag lasts
    // for the whole process, so a card shown again does not start a second probe.
    started = true;
    fireAndForget(runImporterProbe(QPointer<CaptureIslandState>(&island)), QStringLiteral("CaptureIsland"));
}

void startPasteProbeIfRequested(CaptureIslandState &island)
{
    static bool started = false;
    if (started || !hasLaunchSwitch(island.arguments(), pasteProbeSwitch))
        return;
    started = true;
    fireAndForget(runPasteProbe(QPointer<CaptureIslandState>(&island)), QStringLiteral("CaptureIsland"));
}

QQuickItem *findComposerField(QQuickItem *root)
{
    if (!root)
        return nullptr;
    // An item is tested before its children. A hidden match is passed over, though the search
    // still goes on below it.
    if (root->property("placeholderText").toString() == composerPlaceholder && root->isVisible())
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findComposerField(child))
            return found;
    return nullptr;
}

void writeReport(const QStringList &lines, const QString &name)
{
    writeProbeReport(lines, name);
}

} // namespace quorvel::CaptureIslandLaunch
