// The summary's Markdown view: blocks and their rich text, links that open only through the safe-link
// helper, and the two looks rendered offscreen (under test-output/).
#include "SafeLinkOpener.h"
#include "SummaryMarkdownState.h"

#include "../notes/NoteViewHost.h"
#include "SceneAtRest.h"

#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlContext>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Turns Markdown summaries into blocks and checks what the view gets from them: kind, marker,
// first flag and escaped rich text. Links are tested twice, once in the generated HTML and once
// when opened, with a recording callback in place of the desktop. The last test draws one text in
// both styles side by side, so the pictures can be compared.
TEST(SummaryMarkdownState, blocksCarryTheirKindMarkerAndFirstFlag)
{
    SummaryMarkdownState view;
    view.setSummary(u"## Plan\nWe **agreed**.\n3. Book\n   - Venue"_s);
    const QVariantList blocks = view.blocks();
    // Each of the four lines becomes a block of its own, with the indented bullet not folded into
    // the numbered item. The check is fatal because the loop below reads four entries.
    ASSERT_EQ(blocks.size(), 4);
    const QStringList kinds{u"h2"_s, u"paragraph"_s, u"numbered"_s, u"bullet"_s};
    for (int index = 0; index < 4; ++index) {
        const QVariantMap block = blocks.at(index).toMap();
        EXPECT_EQ(block.value(u"kind"_s).toString(), kinds.at(index));
        EXPECT_EQ(block.value(u"isFirst"_s).toBool(), index == 0);
    }
    EXPECT_EQ(blocks.at(1).toMap().value(u"text"_s).toString(), u"We <b>agreed</b>."_s);
    EXPECT_EQ(blocks.at(2).toMap().value(u"marker"_s).toString(), u"3."_s) << "the number written, not the position";

    // Text is escaped: markup in a summary is shown, never interpreted.
    view.setSummary(u"<img src=x> & <b>"_s);
    EXPECT_EQ(view.blocks().first().toMap().value(u"text"_s).toString(), u"&lt;img src=x&gt; &amp; &lt;b&gt;"_s);
    view.setSummary(QString());
    EXPECT_TRUE(view.blocks().isEmpty());
}

TEST(SummaryMarkdownState, onlyWebLinksBecomeLinksAndOpenThroughTheHelper)
{
    QList<QUrl> opened;
    // The callback records the address and reports success, so the test opens no browser and can
    // see exactly what got through.
    SafeLinkOpener opener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    SummaryMarkdownState view;
    view.setLinkOpener(&opener);

    const struct
    {
        const char *markdown;
        bool isLink;
    } cases[] = {
        {"[agenda](https://example.com/agenda)", true},
        {"[notes](file:///etc/passwd)", false},
        {"[run](javascript:alert(1))", false},
        {"[local](docs/setup.md)", false},
    };
    // The target decides: only the https one may yield an anchor, while file, javascript and
    // relative targets must leave none in the text.
    for (const auto &c : cases) {
        view.setSummary(QString::fromUtf8(c.markdown));
        const QString html = view.blocks().first().toMap().value(u"text"_s).toString();
        EXPECT_EQ(html.contains(u"<a href"_s), c.isLink) << c.markdown << " -> " << html.toStdString();
    }

    // Opening is checked apart from rendering, so an address that reaches openLink without a
    // rendered link is still refused, and refused before the callback runs.
    EXPECT_FALSE(view.openLink(u"file:///etc/passwd"_s));
    EXPECT_FALSE(view.openLink(u"javascript:alert(1)"_s));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(view.openLink(u"https://example.com/agenda"_s));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://example.com/agenda"_s)});
}

TEST(SummaryMarkdownView, rendersBothLooks)
{
    QmlHarness harness;
    QTemporaryDir folder;
    // Covers both heading levels, a nested bullet, numbers that jump from 3 to 12, inline styles,
    // and one web link beside one file link.
    const QString text = u"## Launch plan\nWe move the launch to **March** and keep the *beta* open.\n### Owners\n"
                         "- Ann books the venue\n  - a backup venue too\n- Bo writes the [agenda](https://example.com/agenda)\n"
                         "3. Send invites\n12. Follow up with `press@example.com`\nRead the ~~old~~ [file](file:///etc/passwd)."_s;
    // Set before loading, because both views bind their summary to this name.
    harness.engine().rootContext()->setContextProperty(u"markdownText"_s, text);
    QQuickWindow *window = loadNoteViewHost(harness, folder, R"(
import TuvoCortivane
import TuvoCortivane.Ask
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 920; height: 420; visible: true; color: "#ffffff"
    Row {
        x: 20; y: 20; spacing: 40
        SummaryMarkdownView { objectName: "summaryLook"; width: 420; summary: markdownText; style: "summary" }
        SummaryMarkdownView { objectName: "answerLook"; width: 420; summary: markdownText; style: "answer" }
    }
}
)");
    ASSERT_NE(window, nullptr);
    QQuickItem *summaryLook = harness.findItem(u"summaryLook"_s);
    ASSERT_NE(summaryLook, nullptr);
    EXPECT_FALSE(findVisualItem(summaryLook, u"markdownFallback"_s)->isVisible());
    // The picture is taken only once the scene has stopped changing, so it does not catch a
    // half-finished layout.
    ASSERT_TRUE(test::waitUntilAtRest(window));
    EXPECT_FALSE(harness.saveGrab(u"summary-markdown"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
