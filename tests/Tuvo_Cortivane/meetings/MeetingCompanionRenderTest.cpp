#include "CompanionSessionFixture.h"
#include "QmlHarness.h"

#include "CompanionKeyPanel.h"
#include "CompanionPanelChrome.h"
#include "MeetingCompanionPanelController.h"

#include "dictation/DictationCoordinator.h"
#include "preferences/InMemoryPreferences.h"
#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtGui/QColor>
#include <QtGui/QDropEvent>
#include <QtQuick/QQuickItem>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Phase = StandInCaptureCoordinator::Phase;

// The companion window drawn offscreen in its states, over a real session (PNGs under test-output/).
class MeetingCompanionRenderTest : public CompanionSessionTest
{
protected:
    // These values are set before a panel exists, so no publish is needed: the panel reads them
    // when it opens.
    MeetingCompanionRenderTest()
    {
        coordinator.meetingTitle = u"Design sync"_s;
        coordinator.recordingDuration = 754.6;
        coordinator.audioLevel = 0.6f;
    }

    // Each call builds a new controller over the same session, so the draft carries over from one
    // panel to the next. The new controller is built before the assignment destroys an earlier
    // one. The returned panel should not be used after the next open().
    CompanionKeyPanel &open()
    {
        controller = std::make_unique<MeetingCompanionPanelController>(panelSetup(harness.engine(), dictation, preferences));
        controller->show(session.get());
        harness.adopt(controller->panel());
        return *controller->panel();
    }
    QString render(const QString &name)
    {
        QCoreApplication::processEvents();
        // Objects waiting on deleteLater() are destroyed explicitly here, since processEvents()
        // alone may leave them alive and in the picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QString path = harness.saveGrab(name);
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        return path;
    }
    // Items made by a Loader hang in the item tree, not always under the root as objects.
    QQuickItem *item(const QString &name) const { return itemNamed(controller->root(), name); }
    // Searches depth first, a parent before its children, so with duplicate names the first match
    // wins. The early return serves two cases: a null start gives null, and a matching item gives
    // itself.
    static QQuickItem *itemNamed(QQuickItem *from, const QString &name)
    {
        if (!from || from->objectName() == name)
            return from;
        for (QQuickItem *child : from->childItems()) {
            if (QQuickItem *found = itemNamed(child, name))
                return found;
        }
        return nullptr;
    }
    // This only starts the adds, so callers must wait before reading the rows. Each file gets the
    // same plain text, whatever its extension says.
    void addDocuments(const QStringList &names)
    {
        for (const QString &name : names)
            session->startAddingDocument(writeFile(name, "Quarterly plan and its numbers."));
    }

    QmlHarness harness;
    DictationCoordinator dictation;
    InMemoryPreferences preferences;
    // Declared last so that it is destroyed first, while the engine, dictation and preferences
    // handed to it still exist.
    std::unique_ptr<MeetingCompanionPanelController> controller;
};

TEST_F(MeetingCompanionRenderTest, ThePanelWhileRecordingPausedWithAWarningAndSaving)
{
    open();
    session->setNoteText(u"Decisions: ship the beta on Friday.\nOwner: Ada."_s);
    // The note was set in the session, not typed in the editor. Closing and opening again shows
    // that a new editor is filled from the draft.
    controller->close();
    open();
    QQuickItem *editor = item(u"companionNotesEditor"_s);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->property("text").toString(), u"Decisions: ship the beta on Friday.\nOwner: Ada."_s);
    EXPECT_FALSE(item(u"companionNotesPlaceholder"_s)->isVisible());
    // 754.6 s is 12 minutes and 34.6 seconds, and the fraction is cut, not rounded up to 12:35.
    EXPECT_EQ(item(u"companionElapsed"_s)->property("text").toString(), u"12:34"_s);
    render(u"companion-recording"_s);

    coordinator.isPaused = true;
    coordinator.engine.isReconnecting = true;
    // The coordinator and its engine announce changes separately, so the pause and the
    // reconnecting flag each need their own publish.
    coordinator.publish();
    coordinator.engine.publish();
    EXPECT_TRUE(item(u"companionWarning"_s)->isVisible());
    EXPECT_TRUE(item(u"companionPausedText"_s)->isVisible());
    render(u"companion-paused-warning"_s);

    coordinator.phase = Phase::uploading;
    coordinator.isPaused = false;
    coordinator.publish();
    EXPECT_FALSE(item(u"companionStop"_s)->isEnabled());
    // The engine still says it is reconnecting; the warning goes because the phase is no longer
    // recording.
    EXPECT_FALSE(item(u"companionWarning"_s)->isVisible());
    render(u"companion-saving"_s);
}

TEST_F(MeetingCompanionRenderTest, ThePill)
{
    // A time past the hour gives the pill a long text to fit: 4503.2 s is 75 minutes and 3
    // seconds.
    coordinator.recordingDuration = 4503.2;
    coordinator.publish();
    open();
    controller->collapse();
    EXPECT_EQ(controller->panel()->size(), QSize(236, 44));
    render(u"companion-pill"_s);
}

TEST_F(MeetingCompanionRenderTest, ChipsWithTheirBadgesAndTheErrorLine)
{
    store(stored("images", 1, "jpg"));
    store(stored("documents", 2, "txt"));
    CompanionKeyPanel &panel = open();
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(60, 140, 210));
    session->startAddingImage(picture);
    addDocuments({u"agenda.txt"_s, u"scan.pdf"_s});
    // This goes through the fixture's own panel state, not the open panel's. Both work on the same
    // session, so the link still appears among the chips.
    state->submitLink(u"https://example.com/roadmap"_s);
    // The third document is refused: the error line shows.
    session->startAddingDocument(writeFile(u"track.mp3"_s, "ID3"));
    // The refused file never joins the draft, so two documents are expected, not three. The error
    // is awaited as well, because it arrives apart from the uploads.
    ASSERT_TRUE(test::waitUntil([&] { return session->uploadsInFlight() == 0 && session->draft().documents.size() == 2
                                             && !controller->panelState()->lastActionError().isEmpty(); }, 10000));
    EXPECT_TRUE(item(u"companionChips"_s)->isVisible());
    EXPECT_TRUE(item(u"companionError"_s)->isVisible());
    render(u"companion-chips-error"_s);

    // A drag of files over the notes: the panel takes it, and shows it will.
    QMimeData data;
    data.setUrls({writeFile(u"more.txt"_s, "x")});
    const QPoint over(180, 150);
    // Qt sends an enter before the moves, and the same order is kept here. The events hold just a
    // pointer to the mime data, which must outlive them.
    QDragEnterEvent enter(over, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &enter);
    QDragMoveEvent move(over, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &move);
    EXPECT_TRUE(item(u"companionDropHighlight"_s)->isVisible());
    render(u"companion-drop-highlight"_s);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&panel, &leave);
    EXPECT_FALSE(item(u"companionDropHighlight"_s)->isVisible());

    // Dragged text is refused and never reaches the notes under it.
    QMimeData text;
    text.setText(u"dropped words"_s);
    QDragEnterEvent textEnter(over, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &textEnter);
    // The drop is sent even though the enter was refused, to show that the text does not get
    // through to the editor either way.
    QDropEvent textDrop(over, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &textDrop);
    EXPECT_FALSE(item(u"companionDropHighlight"_s)->isVisible());
    EXPECT_EQ(session->draft().noteText, QString());
}

TEST_F(MeetingCompanionRenderTest, LongNamesInRightToLeftAndIndicScripts)
{
    coordinator.meetingTitle = u"مراجعة خطة الربع الثالث مع فريق التصميم والهندسة"_s;
    coordinator.publish();
    open();
    addDocuments({u"סיכום פגישת התכנון הרבעונית הארוכה מאוד.txt"_s, u"तिमाही योजना बैठक का विस्तृत सारांश.md"_s,
                  u"ملخص الاجتماع النهائي.pdf"_s});
    // This waits for the documents to join the draft, not for their uploads to succeed. How the
    // long names are cut or laid out is left to the picture.
    ASSERT_TRUE(test::waitUntil([&] { return session->draft().documents.size() == 3; }, 10000));
    render(u"companion-long-names"_s);
}

} // namespace
} // namespace quorvel::test
