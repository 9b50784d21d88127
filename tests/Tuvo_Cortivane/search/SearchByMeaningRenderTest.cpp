/*
 * Drives the search palette from a typed query to the drawn hit, with scripted replies standing in
 * for the backend. The fixture scripts the note reads, the embedding request and the match
 * procedure; `show()` loads a window with the palette, and the test connects the palette's state
 * to the real search service. Virtual time starts the search, while its replies and the drawing
 * are waited for in real time.
 */
#include "SignedInGatewayFixture.h"

#include "QmlHarness.h"
#include "SearchPaletteViewState.h"

#include "semantic/EmbeddingService.h"
#include "semantic/EntrySearchService.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "EventWait.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// The match reply and the scripted note row both carry this id, which is what ties the ranked
// match to a title and text.
const QUuid meaningNoteId = QUuid::fromString(u"5e4d3c2b-0000-4000-8000-000000000001");

// Walks the item tree depth first and stops at the first visible item whose `text` contains the
// given words. An item without such a property gives an empty string and so does not match; a null
// root answers false.
bool meaningRenderShows(QQuickItem *root, const QString &text)
{
    if (!root)
        return false;
    if (root->isVisible() && root->property("text").toString().contains(text))
        return true;
    for (QQuickItem *child : root->childItems()) {
        if (meaningRenderShows(child, text))
            return true;
    }
    return false;
}

// The palette over the real note search, on a backend double whose keyword query finds nothing and whose
// match procedure ranks one note close in meaning.
class SearchByMeaningRenderTest : public SignedInGatewayTest
{
protected:
    SearchByMeaningRenderTest()
    {
        signIn();
        backend.on("GET", "/rest/v1/journal_entries", [](const RecordedRequest &request) {
            // The filter arrives percent-encoded, so it is decoded before the comparison. A read
            // with an "or=(" filter finds nothing; any other read gets the note, so the row can
            // still be loaded once the match has named it.
            if (QUrl::fromPercentEncoding(request.rawQuery).contains(u"or=("_s))
                return ScriptedReply::json(200, Json::array());
            return ScriptedReply::json(
                200, Json::array({{{"id", lowerText(meaningNoteId).toStdString()},
                                   {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"},
                                   {"title", "Spare house key"},
                                   {"timestamp", "2026-01-03T18:20:00.412+00:00"},
                                   {"raw_content", "Gave the spare house key to Mira next door before the trip."},
                                   {"processing_status", "completed"},
                                   {"source_type", "voice"},
                                   {"created_at", "2026-01-03T18:20:00+00:00"},
                                   {"updated_at", "2026-01-03T18:20:00+00:00"}}}));
        });
        backend.on("POST", "/functions/v1/ai-proxy/embeddings",
                   ScriptedReply::json(200, {{"data", Json::array({{{"embedding", {0.12, -0.4, 0.9}}, {"index", 0}}})},
                                             {"model", "text-embedding-3-small"},
                                             {"usage", {{"prompt_tokens", 6}, {"total_tokens", 6}}}}));
        backend.on("POST", "/rest/v1/rpc/match_journal_entries",
                   ScriptedReply::json(200, Json::array({{{"entry_id", lowerText(meaningNoteId).toStdString()},
                                                          {"similarity", 0.61}}})));
    }

    // Writes the host window's QML to the temporary folder and loads it from there. Null means
    // that the file could not be written, the load gave no window, or the window was not exposed
    // in time.
    QQuickWindow *show()
    {
        harness.engine().addImportPath(u"qrc:/"_s);
        QFile file(folder.filePath(u"Host.qml"_s));
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write("import TuvoCortivane\nimport TuvoCortivane.Appearance\nimport TuvoCortivane.Search\n"
                   "import QtQuick\nimport QtQuick.Controls\n"
                   "ApplicationWindow { visible: true; width: 760; height: 560; color: Palette.surface\n"
                   "  SearchPalettePresentation { objectName: 'presentation'\n"
                   "    anchors.left: parent.left; anchors.right: parent.right; anchors.top: parent.top\n"
                   "    presented: true }\n"
                   "}\n");
        file.close();
        QQuickWindow *window = harness.load(QUrl::fromLocalFile(file.fileName()));
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

    // The palette's own state, whether the presentation holds it as a property or as a child.
    SearchPaletteViewState *paletteState() const
    {
        QObject *presentation = harness.find(u"presentation"_s);
        if (!presentation)
            return nullptr;
        if (auto *given = qobject_cast<SearchPaletteViewState *>(presentation->property("search").value<QObject *>()))
            return given;
        return presentation->findChild<SearchPaletteViewState *>();
    }

    // Order matters here: each service is built from the members above it. `harness` comes last so
    // that it is destroyed first, while `notes`, which the palette's search function calls, still
    // exists.
    SequentialUuidSource uuids;
    EmbeddingService embeddings{service, clock, &uuids};
    EntrySearchService notes{service, embeddings, &uuids};
    QTemporaryDir folder;
    QmlHarness harness;
};

TEST_F(SearchByMeaningRenderTest, ANoteThatSharesNoWordWithTheQueryIsFound)
{
    ASSERT_NE(show(), nullptr);
    SearchPaletteViewState *palette = paletteState();
    ASSERT_NE(palette, nullptr);
    palette->useSearch([this](QString query, int limit) { return notes.search(std::move(query), limit); }, clock);

    palette->setQuery(u"where did I leave my keys"_s);
    // The query is not sent until the debounce time has passed on the manual clock, so without
    // this step the wait below would run out.
    clock.advance(SearchPaletteViewState::debounce);
    ASSERT_TRUE(test::waitUntil([&] { return palette->hits().size() == 1; }, 30000));

    EXPECT_EQ(palette->hits().first().id, meaningNoteId);
    // The keyword pass asked (for every word, then for any) and found nothing: the hit came by meaning alone.
    const QList<RecordedRequest> reads = backend.requestsTo("GET", "/rest/v1/journal_entries");
    // Three reads in all. The first two are checked for their filters, the second by a wildcard
    // match on "leave", a word of the query that the note does not contain.
    ASSERT_EQ(reads.size(), 3);
    EXPECT_TRUE(QUrl::fromPercentEncoding(reads.at(0).rawQuery).contains(u"and=("_s));
    EXPECT_TRUE(QUrl::fromPercentEncoding(reads.at(1).rawQuery).contains(u"raw_content.ilike.*leave*"_s));
    EXPECT_EQ(backend.requestsTo("POST", "/rest/v1/rpc/match_journal_entries").size(), 1);
    // The state has its hit before the list has drawn it, so the title is waited for in the scene
    // before the picture is saved.
    ASSERT_TRUE(test::waitUntil([&] { return meaningRenderShows(harness.window()->contentItem(), u"Spare house key"_s); },
                                30000));
    EXPECT_FALSE(harness.saveGrab(u"search-palette-found-by-meaning"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
