// The note page's sections, to-dos and summary sheet rendered offscreen over a scripted page model.
#include "ChatDetailPageFixture.h"
#include "NoteViewHost.h"
#include "SignedImageState.h"
#include "EventWait.h"
#include "ColumnWalkExpect.h"
#include "OpenedLinks.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtQml/QQmlContext>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The sections find the page by the context name `notePage`, so that name must be set before this
// text is loaded, and setting it again moves the sections to another page. The last Item takes up
// the spare height and keeps the sections together at the top. The summary sheet lies outside the
// layout and covers the window when shown.
const QByteArray sectionsHost = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane
import TuvoCortivane.Notes

ApplicationWindow {
    width: 640
    height: 1080
    visible: true
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 18
        EntrySourceLinkSection { Layout.fillWidth: true; page: notePage }
        EntryImageAttachmentsSection { objectName: "images"; Layout.fillWidth: true; page: notePage }
        EntryCaptureNoteSection { Layout.fillWidth: true; page: notePage }
        EntryDocumentAttachmentsSection { Layout.fillWidth: true; page: notePage }
        EntryLinkAttachmentsSection { Layout.fillWidth: true; page: notePage }
        ManualVoiceTranscriptsSection {
            objectName: "transcripts"
            Layout.fillWidth: true
            transcripts: NoteSectionRows.transcripts(notePage)
            isExpanded: true
        }
        ManualTasksSection { Layout.fillWidth: true; page: notePage }
        Item { Layout.fillHeight: true }
    }
    EditSummarySheet { objectName: "summarySheet"; anchors.fill: parent; page: notePage }
}
)";

// A done to-do also gets an assignee, so the pair made in SetUp shows one row with a person and
// one without. Ids are random, so to-dos with the same title are still different.
JournalTask todoNamed(const QString &title, bool done)
{
    JournalTask task;
    task.id = QUuid::createUuid();
    task.entryId = fixtureNoteId;
    task.title = title;
    task.isCompleted = done;
    if (done) {
        SharedUserInfo ann;
        ann.id = QUuid::createUuid();
        ann.name = u"Ann Lee"_s;
        ann.initials = u"AL"_s;
        task.assigneeInfo = ann;
    }
    return task;
}

// Each test starts with a loaded window over a note that fills the sections. A fatal failure in
// SetUp keeps the test body from running, so tests can use `window` without checking it. Members
// are destroyed in reverse order, so the harness goes before the folder whose files it reads.
class NoteSectionViews : public ChatDetailPageTest
{
protected:
    void SetUp() override
    {
        // Pictures come from a local file: nothing is signed or fetched over the network.
        QImage picture(320, 240, QImage::Format_RGB32);
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QColor(0x3A, 0x7B, 0xD5));
        painter.fillRect(QRect(40, 60, 200, 120), QColor(0xF2, 0xC1, 0x4E));
        // Painting must be finished before the image is saved.
        painter.end();
        ASSERT_TRUE(picture.save(folder.filePath(u"picture.png"_s)));
        const QUrl local = QUrl::fromLocalFile(folder.filePath(u"picture.png"_s));
        // This replacement is static and not tied to the fixture, so it has to be in place before
        // the window asks for its first picture, and TearDown has to take it out again. Whatever
        // path is asked for, the answer is the one local file.
        SignedImageState::replaceAppCollaborators(SignedImageState::Collaborators{
            [local](QString) -> QCoro::Task<QUrl> { co_return local; }, [] { return std::optional<QUuid>(fixtureOwner); }});

        JournalEntry entry = fixtureNote();
        entry.sourceURL = u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s;
        LinkExtraction extraction;
        extraction.status = u"ok"_s;
        extraction.kind = u"youtube_transcript"_s;
        extraction.title = u"Planning a product launch in 10 minutes"_s;
        entry.linkExtraction = extraction;
        entry.captureNote = u"  Ask Ann about the venue before Friday.  "_s;
        // Three images give the "3 images" heading and the three thumbnails that the render test
        // counts.
        entry.imageAttachments = {{u"u/1/a.jpg"_s, std::nullopt}, {u"u/1/b.jpg"_s, std::nullopt}, {u"u/1/c.jpg"_s, std::nullopt}};
        EntryDocumentAttachment report{u"u/1/Quarterly-report-2026-final-version-for-the-board.pdf"_s};
        report.byteSize = 1'480'000;
        report.charCount = 5200;
        // This one has no character count, while the report has one along with a long file name,
        // so the two rows differ in what they can show.
        EntryDocumentAttachment scan{u"u/1/scan-004.png"_s};
        scan.byteSize = 320'000;
        entry.documentAttachments = {report, scan};
        entry.linkAttachments = {{u"https://www.example.com/agenda/"_s, std::nullopt, std::nullopt},
                                 {u"file:///etc/passwd"_s, u"Shared notes"_s, std::nullopt}};
        entry.allRawContent = {u"First words"_s, u"We agreed to move the launch to March."_s, u"Ann books the venue."_s};
        entry.generatedTasks = {todoNamed(u"Book the venue"_s, true), todoNamed(u"Send the agenda"_s, false)};
        model = open(entry);
        // A context property does not own the object, so `model` keeps the page alive. It is set
        // before the load because the bindings look up `notePage` as the window is created.
        harness.engine().rootContext()->setContextProperty(u"notePage"_s, model.get());
        window = loadNoteViewHost(harness, folder, sectionsHost);
        ASSERT_NE(window, nullptr);
    }
    // Runs even after a failed SetUp, so the replacement doesn't leak into later tests.
    void TearDown() override { SignedImageState::replaceAppCollaborators(std::nullopt); }

    QTemporaryDir folder;
    QmlHarness harness;
    std::shared_ptr<ChatDetailViewModel> model;
    QQuickWindow *window = nullptr;
};

// Checks the headings, waits for the pictures, saves the sections and then opens the summary sheet
// over them.
TEST_F(NoteSectionViews, rendersEverySectionAndTheSheet)
{
    QQuickItem *heading = findVisualItem(window, u"imagesHeading"_s);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->property("text").toString(), u"3 images"_s);
    EXPECT_EQ(findVisualItem(window, u"documentsHeading"_s)->property("text").toString(), u"2 documents"_s);
    EXPECT_EQ(findVisualItem(window, u"meetingLinksHeading"_s)->property("text").toString(), u"Links from the meeting"_s);
    // The local pictures decode off the UI thread.
    const auto picturesReady = [this] {
        QList<QQuickItem *> pictures;
        // Held in a std::function so that the lambda can call itself on each child. The search is
        // repeated on every poll, since thumbnails may be created late.
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (item->objectName() == u"thumbPicture"_s)
                pictures.append(item);
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        collect(window->contentItem());
        // The count has to be tested as well, because all_of is true for an empty list and would
        // pass before a thumbnail exists. Status 1 is Ready for a Qt Quick Image.
        return pictures.size() == 3
               && std::all_of(pictures.begin(), pictures.end(), [](QQuickItem *p) { return p->property("status").toInt() == 1; });
    };
    EXPECT_TRUE(test::waitUntil(picturesReady, 10000));
    EXPECT_FALSE(harness.saveGrab(u"note-sections"_s).isEmpty());

    QQuickItem *sheetHost = findVisualItem(window, u"summarySheet"_s);
    ASSERT_NE(sheetHost, nullptr);
    sheetHost->setProperty("shown", true);
    // `shown` belongs to the host item, whereas `opened` belongs to the popup that the host
    // exposes as `sheet`.
    QObject *sheet = sheetHost->property("sheet").value<QObject *>();
    ASSERT_TRUE(test::waitUntil([sheet] { return sheet->property("opened").toBool(); }, 5000));
    EXPECT_FALSE(harness.saveGrab(u"note-edit-summary-sheet"_s).isEmpty());
}

// A note's documents and its links are each a list the keys move through, the current row ringed; Return opens a
// link as a click does.
TEST_F(NoteSectionViews, TheKeysMoveThroughTheDocumentsAndTheLinks)
{
    // Gathers the addresses that get opened, for the check at the end.
    OpenedLinks links;
    JournalEntry entry = fixtureNote();
    for (const char *name : {"u/1/report.pdf", "u/1/budget.xlsx", "u/1/scan-004.png"}) {
        EntryDocumentAttachment document{QString::fromLatin1(name)};
        document.byteSize = 320'000;
        document.charCount = 1200;
        entry.documentAttachments.append(document);
    }
    entry.linkAttachments = {{u"https://www.example.com/agenda/"_s, std::nullopt, std::nullopt},
                             {u"https://www.example.com/venue/"_s, u"The venue"_s, std::nullopt},
                             {u"https://www.example.com/budget/"_s, u"Budget"_s, std::nullopt}};
    model = open(entry);
    // Points the window that SetUp loaded at the new page. The sections follow through their
    // bindings, without a reload.
    harness.engine().rootContext()->setContextProperty(u"notePage"_s, model.get());
    QCoreApplication::processEvents();
    QQuickItem *documents = findVisualItem(window, u"documentsHeading"_s);
    QQuickItem *meetingLinks = findVisualItem(window, u"meetingLinksHeading"_s);
    ASSERT_TRUE(documents && meetingLinks);
    // SetUp's note had two documents, so "3 documents" shows that the new note has arrived.
    ASSERT_TRUE(test::waitUntil([&] { return documents->property("text").toString() == u"3 documents"_s; }, 5000));
    // The new row is placed when the page is next laid out: until then it stands over the first.
    const auto laidOut = [&](QQuickItem *section, int rows) {
        const QList<walk::FoundList> found = walk::listsIn(window);
        // The size is compared first, so constFirst() is not reached on an empty list. The
        // ancestor test ties the list to one section, as both sections have three rows.
        return std::any_of(found.begin(), found.end(), [&](const walk::FoundList &list) {
            return list.rows.size() == rows && list.rows.constFirst() && section->isAncestorOf(list.rows.constFirst());
        });
    };
    ASSERT_TRUE(test::waitUntil([&] { return laidOut(documents->parentItem(), 3) && laidOut(meetingLinks->parentItem(), 3); }, 5000));
    expectTheColumnWalks(harness, documents->parentItem(), u"note-sections-documents-keys"_s);
    expectTheColumnWalks(harness, meetingLinks->parentItem(), u"note-sections-links-keys"_s);

    // Drops anything the walks above opened, so the final comparison sees the result of one key
    // press.
    links.urls.clear();
    QList<walk::FoundList> lists = walk::listsIn(window);
    const auto column = std::find_if(lists.begin(), lists.end(), [&](const walk::FoundList &found) {
        return !found.rows.isEmpty() && meetingLinks->parentItem()->isAncestorOf(found.rows.constFirst());
    });
    // Must stay ahead of the next line, which would otherwise go through an end iterator.
    ASSERT_NE(column, lists.end());
    // Gives the row focus as the Tab key would, so that Return is delivered to it. The last row is
    // used, so a Return that opened the first link would fail the check.
    column->rows.constLast()->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(links.urls, QList<QUrl>{QUrl(u"https://www.example.com/budget/"_s)}) << "Return opens the last link";
}

} // namespace
} // namespace quorvel::test
