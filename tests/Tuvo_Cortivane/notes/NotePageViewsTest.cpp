/*
 * Loads small QML pages into a window and checks the items they really build: their text, size,
 * position and number. Each test has its own host page and finds items by object name, with
 * paragraphs named by a common prefix and their row. Layout and the cutting of long texts finish
 * later, so the tests wait for a condition before they measure. The two long-text tests count or
 * locate the built paragraphs to show that their number follows the view and not the text.
 */
#include "NoteViewHost.h"
#include "EventWait.h"

#include <QtCore/QUuid>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtQuick/QQuickTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace quorvel;

namespace {

// The page text mixes a single line feed, a blank line made of CRLF pairs, and trailing blank
// lines with spaces. The escapes reach QML untouched because the C++ string is raw.
const QByteArray piecesHost = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane
import TuvoCortivane.Notes

ApplicationWindow {
    width: 560
    height: 520
    visible: true
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 16
        RowLayout {
            spacing: 10
            MacChromeIcon { objectName: "shareIcon"; systemImage: "square.and.arrow.up" }
            MacChromeIcon { objectName: "moreIcon"; systemImage: "ellipsis" }
            MacNoteSectionLabel { objectName: "sectionLabel"; text: "Key decisions · Übersicht 🚀"; Layout.fillWidth: true }
        }
        MacNoteStatusLine {
            objectName: "statusLine"
            text: "Generating the e-mail draft from a very long meeting with many participants and a long title…"
            Layout.fillWidth: true
        }
        MacNotePageText {
            objectName: "pageText"
            Layout.fillWidth: true
            Layout.fillHeight: true
            reflow: true
            text: "First paragraph with a line\nbreak inside it.\r\n\r\nSecond paragraph — with emoji 🎉🙂 and a "
                + "rather long sentence that has to wrap across the width of the page to show wrapping.\n\n\n\n  "
        }
    }
}
)";

TEST(NotePageViews, renderTheirText)
{
    test::QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = test::loadNoteViewHost(harness, folder, piecesHost);
    ASSERT_NE(window, nullptr);
    // Laid out once the icon has its size.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // Looked up anew at each try, and null is accepted as "not yet".
            const QQuickItem *laidOut = harness.findItem(QStringLiteral("shareIcon"));
            return laidOut && laidOut->width() > 0;
        },
        10000));

    QQuickItem *icon = harness.findItem(QStringLiteral("shareIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width(), 34);
    EXPECT_EQ(icon->height(), 30);
    // The middle of the 34 by 30 icon.
    EXPECT_TRUE(icon->contains(QPointF(17, 15)));
    EXPECT_FALSE(icon->contains(QPointF(0.5, 0.5))) << "clicks outside the capsule's round ends miss";
    EXPECT_EQ(harness.find(QStringLiteral("statusLineText"))->property("text").toString().left(10), QStringLiteral("Generating"));

    // Only the blank line between the two sentences splits the text. The line feeds and spaces at
    // its end add no third paragraph, and the single line break stays inside the first one even
    // with reflow on.
    EXPECT_EQ(harness.find(QStringLiteral("pageText"))->property("count").toInt(), 2);
    QQuickItem *paragraph = test::findVisualItem(window, QStringLiteral("pageTextParagraph0"));
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(paragraph->property("text").toString(),
              QStringLiteral("First paragraph with a line\nbreak inside it."));
    EXPECT_FALSE(harness.saveGrab(QStringLiteral("note-page-views")).isEmpty());
}

// Page and list must not both take the scrolling: once the text offers a scroller, the page stops
// being interactive and its contentY follows pagePosition, held at 0 or more. The text gets the
// page as its viewport.
const QByteArray longPageHost = R"(
import QtQuick
import QtQuick.Controls
import TuvoCortivane
import TuvoCortivane.Notes

ApplicationWindow {
    width: 560
    height: 520
    visible: true
    Flickable {
        id: page
        objectName: "page"
        anchors.fill: parent
        contentHeight: column.height
        // The page follows its text's list, as the note page does.
        interactive: !pageText.scroller
        Binding on contentY { when: !!pageText.scroller; value: pageText.scroller ? Math.max(0, pageText.scroller.pagePosition) : 0 }
        Column {
            id: column
            width: page.width
            Rectangle { width: page.width; height: 200; color: "#EEE" }
            MacNotePageText {
                id: pageText
                objectName: "pageText"
                width: parent.width
                height: implicitHeight
                viewport: page
            }
        }
    }
}
)";

// Counts an item and everything below it in the visual tree, hidden paragraphs included, so rows
// that are kept but not shown count as well.
int builtParagraphs(QQuickItem *item)
{
    int built = item->objectName().startsWith(QStringLiteral("pageTextParagraph")) ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        built += builtParagraphs(child);
    return built;
}

// With 3000 paragraphs, building a row for each would go far past the limit of 60 checked at the
// start and again at the end of the text.
TEST(NotePageViews, aLongTextInAScrollingPageBuildsOnlyTheParagraphsInView)
{
    test::QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = test::loadNoteViewHost(harness, folder, longPageHost);
    ASSERT_NE(window, nullptr);
    QStringList paragraphs;
    for (int index = 0; index < 3000; ++index)
        paragraphs << QStringLiteral("Paragraph %1 of a long transcript, long enough to wrap once or twice at this width "
                                     "of the page so that rows differ a little in height.")
                          .arg(index);
    QObject *text = harness.find(QStringLiteral("pageText"));
    ASSERT_NE(text, nullptr);
    text->setProperty("text", paragraphs.join(QStringLiteral("\n\n")));
    // The beginning shows first; the whole text follows once that is drawn. The page stays as tall as its
    // header and its view: the text's list scrolls it.
    auto *page = qobject_cast<QQuickItem *>(harness.find(QStringLiteral("page")));
    ASSERT_NE(page, nullptr);
    // Found by its class name, as the list is a direct visual child of the text and is not looked
    // up by an object name here.
    QQuickItem *list = nullptr;
    for (QQuickItem *child : qobject_cast<QQuickItem *>(text)->childItems())
        if (child->inherits("QQuickListView"))
            list = child;
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::waitUntil(
        [&] { return text->property("count").toInt() == 3000 && list->property("contentHeight").toDouble() > 3000 * 20.0; },
        10000))
        << "the list holds the whole text: " << list->property("contentHeight").toDouble();
    // Items given up through deleteLater() can outlive processEvents(), so their deletion is
    // forced here; otherwise they could still be counted below.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_LE(page->property("contentHeight").toDouble(), 200 + page->height()) << "the page does not grow with the text";

    EXPECT_LT(builtParagraphs(window->contentItem()), 60) << "only the rows in view";
    EXPECT_NE(test::findVisualItem(window, QStringLiteral("pageTextParagraph0")), nullptr);

    // Scrolled to the end, the last paragraph is built and on screen, and the page's header has gone up.
    const auto listEnd = [&] {
        // The largest contentY of the list. originY is included because a ListView may move its
        // origin away from 0 while it estimates heights. With origin 0, content 90000, no margin
        // and a height of 520 the end is 89480.
        return list->property("originY").toDouble() + list->property("contentHeight").toDouble()
               + list->property("bottomMargin").toDouble() - list->height();
    };
    QQuickItem *last = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // The height of rows not built yet is estimated: the end moves as they are built.
            list->setProperty("contentY", listEnd());
            // Searched again after every move, since the row exists only once the list has come
            // near it. The pointer is kept outside the lambda for the checks that follow.
            last = test::findVisualItem(window, QStringLiteral("pageTextParagraph2999"));
            return last && last->isVisible();
        },
        10000));
    QCoreApplication::processEvents();
    // Scene coordinates start at the window content's top left corner, so 0 and the window's
    // height are the limits of what can be seen.
    const QRectF onScreen = last->mapRectToScene(QRectF(0, 0, last->width(), last->height()));
    EXPECT_GE(onScreen.top(), 0);
    EXPECT_LE(onScreen.bottom(), window->height());
    // 200 is the height of the header rectangle, so the list now begins at the top edge of the
    // view.
    EXPECT_DOUBLE_EQ(page->property("contentY").toDouble(), 200) << "the header is scrolled away";
    EXPECT_LT(builtParagraphs(window->contentItem()), 60);
    EXPECT_FALSE(harness.saveGrab(QStringLiteral("note-page-long-text-end")).isEmpty());
}

} // namespace

namespace {

// The Loader stays inactive until "shown" is set, so the text can be in place before the text item
// exists and its creation can be tied to one frame. The scroller is read through the Loader and is
// null until then.
const QByteArray firstShowingHost = R"(
import QtQuick
import QtQuick.Controls
import TuvoCortivane
import TuvoCortivane.Notes

ApplicationWindow {
    width: 560
    height: 520
    visible: true
    property string text
    property bool shown: false
    Flickable {
        id: page
        objectName: "page"
        anchors.fill: parent
        contentHeight: column.height
        readonly property Flickable scroller: textLoader.item ? textLoader.item.scroller : null
        interactive: !scroller
        Binding on contentY { when: !!page.scroller; value: page.scroller ? Math.max(0, page.scroller.pagePosition) : 0 }
        Column {
            id: column
            width: page.width
            Rectangle { width: page.width; height: 100; color: "#EEE" }
            Loader {
                id: textLoader
                width: parent.width
                active: shown
                sourceComponent: MacNotePageText {
                    objectName: "pageText"
                    text: root.text
                    reflow: true
                    viewport: page
                }
            }
        }
    }
    id: root
}
)";

// The bottom edges, in the page's view, of the paragraphs built so far; the last one first.
QList<double> builtBottoms(QQuickItem *item, QQuickItem *view)
{
    // Positions are mapped into the page's view, so they already account for scrolling. Bottoms at
    // 150, 560 and 340 come back as 560, 340, 150: first() is the lowest edge and value(1) the one
    // above it.
    QList<double> bottoms;
    if (item->objectName().startsWith(QStringLiteral("pageTextParagraph")) && item->isVisible())
        bottoms << item->mapToItem(view, QPointF(0, item->height())).y();
    for (QQuickItem *child : item->childItems())
        bottoms << builtBottoms(child, view);
    std::sort(bottoms.begin(), bottoms.end(), std::greater<>());
    return bottoms;
}

} // namespace

// A long transcript's first showing lays out the paragraphs in view only, with every paragraph's whole text;
// those of the next screen are built after that frame.
TEST(NotePageViews, theFirstShowingLaysOutTheViewAndTheNextScreenAfterItsFrame)
{
    test::QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = test::loadNoteViewHost(harness, folder, firstShowingHost);
    ASSERT_NE(window, nullptr);
    // The new UUID makes this text different on each run, so no earlier cut of it can be found and
    // the first showing is a real one.
    QString text = QUuid::createUuid().toString() + QStringLiteral(". ");
    for (int index = 0; text.size() < 80000; ++index)
        text += QStringLiteral("So for item %1 we agreed that Dana follows up with the vendor before Friday, and the budget "
                               "stays where it is until the review. ")
                    .arg(index);
    window->setProperty("text", text);
    auto *page = qobject_cast<QQuickItem *>(harness.find(QStringLiteral("page")));
    ASSERT_NE(page, nullptr);

    bool drawn = false;
    QList<double> atTheFrame;
    QString firstText;
    // Stays at -1 if the paragraph or its document is not found, which fails the check for 4
    // below.
    qreal firstLineSpacing = -1;
    // Connected before the text is shown, so its first frame is not missed. With the window as
    // context the lambda runs in the window's thread, where the items may be read, even if a
    // render thread emits the signal.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        // exchange() returns the old value and sets the flag, so only the first frame is recorded
        // and later ones leave the values alone.
        if (std::exchange(drawn, true))
            return;
        atTheFrame = builtBottoms(window->contentItem(), page);
        if (QQuickItem *first = test::findVisualItem(window, QStringLiteral("pageTextParagraph0"))) {
            firstText = first->property("text").toString();
            if (auto *document = first->property("textDocument").value<QQuickTextDocument *>())
                firstLineSpacing = document->textDocument()->begin().blockFormat().lineHeight();
        }
    });
    window->setProperty("shown", true);
    ASSERT_TRUE(test::waitUntil([&] { return drawn; }, 10000));
    ASSERT_FALSE(atTheFrame.isEmpty());
    // The list covers 100 to 620 in a view 520 high. The lowest row may end at 640, cut by the
    // edge, but the row above it has to end before 620.
    EXPECT_GE(atTheFrame.first(), page->height()) << "the view is filled";
    // The list stands below the page's 100 px header, as tall as the view.
    EXPECT_LT(atTheFrame.value(1), page->height() + 100) << "nothing below the list's view but the row it cuts";
    // 40 characters are the UUID with its braces, 38, and the ". " after it.
    EXPECT_TRUE(firstText.startsWith(text.left(40))) << firstText.toStdString();
    EXPECT_EQ(firstLineSpacing, 4) << "4 px between its lines";

    // After the frame the next screen is built, and no further.
    ASSERT_TRUE(test::waitUntil([&] { return builtBottoms(window->contentItem(), page).first() >= 2 * page->height(); },
                                10000));
    // Lets work that is already queued run, so that rows built beyond the next screen would show
    // up in the check below.
    QCoreApplication::processEvents();
    // For a view 520 high the limit is 1240. Again the second lowest row is measured, so one row
    // may reach past it.
    EXPECT_LT(builtBottoms(window->contentItem(), page).value(1), 2 * page->height() + 200);
}
