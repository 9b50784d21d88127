// Every list read the sources hold (PagedReadSites), each through the object that reads it, against servers
// that answer a range in the ways real servers and procedures do: each read ends, holds every row once and
// reaches the last one.
#include "SignedInGatewayFixture.h"

#include "ListServerDouble.h"
#include "PagedReadSites.h"

#include "dictation/DictationService.h"
#include "dodormap/DodorMapService.h"
#include "folders/ThemeDataStore.h"
#include "inbox/NotificationsService.h"
#include "media/MediaLibraryViewModel.h"
#include "notes/NoteRowGateway.h"
#include "planning/ProjectGateway.h"
#include "sharing/CollaborationService.h"
#include "tasks/TaskGateway.h"
#include "tasks/TodoGateway.h"

#include <QtCore/QRegularExpression>

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// Builds a distinct id per row number, with the number as eight lower-case hex digits in front: 23
// gives "00000017-0000-4000-8000-" and then the tail. The tail must be the last twelve digits; a
// different one per kind of row keeps ids of different tables apart.
std::string uuidOf(int i, const char *tail)
{
    return QStringLiteral("%1-0000-4000-8000-%2").arg(i, 8, 16, QLatin1Char('0')).arg(QLatin1String(tail)).toStdString();
}

// The one text form in which ids are compared here: lower case, no braces, the same as uuidOf
// produces.
QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toLower();
}

// Keeps the order and any duplicates, so a row that a reader lists twice stays visible to the
// sweep.
template<typename List>
QStringList idsOf(const List &items)
{
    QStringList ids;
    for (const auto &item : items)
        ids.append(idText(item.id));
    return ids;
}

// Holds one service object per kind of reader and the table that drives them. A reader joins three
// things: the site keys found in the sources, the rows a scripted server should hold, and a call
// that runs the real read and gives back row keys. The first test compares the site keys with the
// sources, and the last runs each read against each way a server can answer.
class PagedReadersSweepTest : public SignedInGatewayTest
{
protected:
    // One reader: the request it sends, a row of the shape it decodes, how it reads (the keys of the rows
    // it holds, in order) and at most how many rows it asks for (0: all).
    struct Reader
    {
        // Must equal the keys of pagedReadSites letter for letter, including the file path. A read
        // that sends its pages through a procedure has two, one for "pages" and one for "rpc"; the
        // first also labels the failures.
        QStringList sites;
        QByteArray method;
        QByteArray path;
        // Makes the row for a number. Different numbers must give different keys, and the shape
        // must be one the reader can decode, or the read fails before paging is tested.
        std::function<Json(int)> row;
        std::function<QStringList()> read;
        int limit = 0;
        // The key of a row, as `read` gives it.
        std::function<QString(const Json &)> key = [](const Json &row) {
            // Lower-cased because `read` gives ids through idText. A row without an "id" needs a
            // key function of its own.
            return QString::fromStdString(row["id"].get<std::string>()).toLower();
        };
        // A procedure that takes its range in the body and answers one page object.
        std::optional<ListServerDouble::PageObject> pageObject = std::nullopt;
    };

    // Builds the table anew on each call. Its functions capture `this`, so they must not outlive
    // the fixture, and they copy `user` and the row makers because those locals are gone once the
    // table is returned.
    QList<Reader> readers()
    {
        const std::string user = lowerId.toStdString();
        // Serves the note reads and the media library alike, as both decode note rows.
        const auto noteRow = [user](int i) {
            return Json{{"id", uuidOf(i, "0000000000e5")}, {"user_id", user}, {"title", "Note " + std::to_string(i)},
                        {"raw_content", "Text"}, {"timestamp", "2026-03-01T10:00:00.123456+00:00"},
                        {"processing_status", "completed"}, {"source_type", "text"},
                        {"created_at", "2026-03-01T10:00:00+00:00"}, {"updated_at", "2026-03-01T10:00:00+00:00"}};
        };
        // Uses the same tail as noteRow, so asking for these ids asks for exactly the rows
        // numbered 0 up to count.
        const auto noteIds = [](int count) {
            QList<QUuid> ids;
            for (int i = 0; i < count; ++i)
                ids.append(QUuid::fromString(QString::fromStdString(uuidOf(i, "0000000000e5"))));
            return ids;
        };
        const auto projectRow = [user](int i) {
            return Json{{"id", uuidOf(i, "0000000000b1")}, {"user_id", user}, {"name", "Project " + std::to_string(i)},
                        {"keywords", Json::array()}, {"color", "#9B59B6"}, {"emoji", "📚"}, {"is_hidden", false},
                        {"created_at", "2026-01-05T09:00:00+00:00"}, {"updated_at", "2026-01-05T09:00:00+00:00"}};
        };
        // The common start of the note readers' keys; the function name and the kind of read are
        // appended to it.
        const QString file = u"QuorvelCore/notes/NoteRowGateway.cpp NoteRowGateway::"_s;
        return {
            {{u"QuorvelCore/tasks/TaskGateway.cpp TaskGateway::readRows pages"_s}, "GET", "/rest/v1/journal_tasks",
             [user](int i) {
                 return Json{{"id", uuidOf(i, "0000000000c1")}, {"user_id", user}, {"title", "Task"}, {"priority", "medium"},
                             {"order", i}, {"is_completed", false}, {"added_to_todo_list", true},
                             {"created_at", "2026-03-01T10:00:00+00:00"}, {"journal_entries", nullptr}};
             },
             [this] { return idsOf(runTask(tasks.fetchTasks(false)).tasks); }},
            {{u"QuorvelCore/planning/ProjectGateway.cpp ProjectGateway::fetchProjects pages"_s}, "GET", "/rest/v1/projects",
             projectRow, [this] { return idsOf(runTask(projects.fetchProjects())); }},
            {{u"QuorvelCore/planning/ProjectGateway.cpp ProjectGateway::fetchAllProjects pages"_s}, "GET", "/rest/v1/projects",
             projectRow, [this] { return idsOf(runTask(projects.fetchAllProjects())); }},
            {{u"QuorvelCore/folders/ThemeGateway.cpp ThemeGateway::fetchThemes pages"_s}, "GET", "/rest/v1/project_themes",
             [](int i) { return Json{{"id", uuidOf(i, "0000000000f1")}, {"name", "Folder"}, {"sort_order", i}}; },
             [this] { return idsOf(runTask(themes.fetchThemes(QUuid::fromString(QString::fromLatin1(upperId))))); }},
            {{u"QuorvelCore/tasks/TodoGateway.cpp TodoGateway::fetchTodos pages"_s}, "GET", "/rest/v1/todos",
             [user](int i) {
                 return Json{{"id", uuidOf(i, "0000000000d1")}, {"user_id", user}, {"title", "To-do"}, {"completed", false},
                             {"priority", 0}, {"position", i}, {"created_at", "2026-01-05T09:00:00+00:00"},
                             {"updated_at", "2026-01-05T09:00:00+00:00"}};
             },
             [this] { return idsOf(runTask(todos.fetchTodos(std::nullopt))); }},
            {{u"QuorvelCore/dodormap/DodorMapService.cpp DodorMapService::callListProcedureBody pages"_s,
              u"QuorvelCore/dodormap/DodorMapService.cpp DodorMapService::callListProcedureBody rpc"_s},
             "POST", "/rest/v1/rpc/fetch_dodor_links",
             [](int i) { return Json{{"sourceEntryId", uuidOf(i, "000000000001")}, {"targetEntryId", uuidOf(i + 1, "000000000001")}, {"cosine", 0.7}}; },
             [this] {
                 // Row i links note i to note i + 1, so the source id alone names a link, and it
                 // serves as the key because these rows have no "id". The 0 after the read
                 // function is there to reach the key, which follows the limit in the aggregate.
                 QStringList ids;
                 for (const DodorEntryLink &link : runTask(map.dodorLinks(true)))
                     ids.append(link.sourceEntryId.toLower());
                 return ids;
             },
             0, [](const Json &row) { return QString::fromStdString(row["sourceEntryId"].get<std::string>()); }},
            {{u"QuorvelCore/sharing/CollaborationService.cpp CollaborationService::fetchList pages"_s,
              u"QuorvelCore/sharing/CollaborationService.cpp CollaborationService::fetchList rpc"_s},
             "POST", "/rest/v1/rpc/get_collaborators",
             [](int i) {
                 return Json{{"connection_id", uuidOf(i, "0000000000a1")}, {"collaborator_id", uuidOf(i, "0000000000a2")},
                             {"email", "p" + std::to_string(i) + "@example.com"}, {"connected_at", "2026-01-05T09:00:00+00:00"}};
             },
             [this] {
                 // The load leaves its result in the service, so the rows are read back from
                 // collaborators(). A person without an email would give an empty key, which
                 // matches no expected row.
                 runTask(collaboration.loadCollaborators());
                 QStringList ids;
                 for (const Collaborator &person : collaboration.collaborators())
                     ids.append(person.email.value_or(QString()).toLower());
                 return ids;
             },
             0, [](const Json &row) { return QString::fromStdString(row["email"].get<std::string>()); }},
            {{u"QuorvelCore/tasks/TaskGateway.cpp TaskGateway::fetchUserInfos pages"_s,
              u"QuorvelCore/tasks/TaskGateway.cpp TaskGateway::fetchUserInfos rpc"_s},
             "POST", "/rest/v1/rpc/get_user_infos",
             [](int i) { return Json{{"id", uuidOf(i, "0000000000e1")}, {"full_name", "Person"}}; },
             [this] {
                 // Asks for 1100 people, enough for the longest list the sweep serves; when the
                 // server holds 23, the other ids simply have no row. The set has no fixed order,
                 // which is one reason the sweep sorts before it compares.
                 QSet<QUuid> ids;
                 for (int i = 0; i < 1100; ++i)
                     ids.insert(QUuid::fromString(QString::fromStdString(uuidOf(i, "0000000000e1"))));
                 QStringList read;
                 for (const QUuid &id : runTask(tasks.fetchUserInfos(ids)).keys())
                     read.append(idText(id));
                 return read;
             }},
            {{u"QuorvelCore/dictation/DictationService.cpp DictationService::fetchRecent range"_s}, "GET", "/rest/v1/dictations",
             [user](int i) {
                 return Json{{"id", uuidOf(i, "0000000000d7")}, {"user_id", user}, {"raw_text", "raw"}, {"cleaned_text", "Dictated"},
                             {"language", "en"}, {"created_at", "2026-01-05T08:00:00.000+00:00"}};
             },
             [this] { return idsOf(runTask(dictations.fetchRecent(200))); }, 200},
            {{u"QuorvelCore/inbox/NotificationsService.cpp NotificationsService::fetchInitial range"_s}, "GET", "/rest/v1/notifications",
             [](int i) {
                 return Json{{"id", uuidOf(i, "0000000000a9")}, {"recipient_id", "2B5A1C9E-0000-4000-8000-0000000000AB"},
                             {"type", "entry_shared"}, {"title", "Row"}, {"read_at", nullptr}, {"created_at", "2025-03-01T09:30:00.123Z"}};
             },
             [this] {
                 // The inbox is a fixture member used again for each way of answering, so a
                 // refresh must replace or merge what the previous run left there and not list a
                 // row twice.
                 runTask(inbox.refresh(50));
                 return idsOf(inbox.items());
             },
             50},
            {{file + u"fetchRecentEntries range"_s}, "GET", "/rest/v1/journal_entries", noteRow,
             [this] { return idsOf(runTask(notes.fetchRecentEntries(40))); }, 40},
            {{file + u"fetchOwnRecentEntries range"_s}, "GET", "/rest/v1/journal_entries", noteRow,
             [this] { return idsOf(runTask(notes.fetchOwnRecentEntries(QUuid::fromString(QString::fromLatin1(upperId)), 300))); }, 300},
            {{file + u"fetchProjectEntries range"_s}, "GET", "/rest/v1/journal_entries", noteRow,
             [this] { return idsOf(runTask(notes.fetchProjectEntries(QUuid::createUuid(), 300))); }, 300},
            // The notes list: page after page, each read on after the last row of the one before.
            {{file + u"fetchEntriesPage range"_s}, "GET", "/rest/v1/journal_entries", noteRow,
             [this] {
                 // Follows the cursor by hand, as a scrolling list would: no key for the first
                 // page, then the key handed back by the page before. The bound of 100 pages keeps
                 // a cursor that never advances from hanging the test.
                 QStringList ids;
                 std::optional<EntriesPageKey> after;
                 for (int page = 0; page < 100; ++page) {
                     const NoteRowGateway::EntriesPage read = runTask(notes.fetchEntriesPage(std::nullopt, std::nullopt, after, 50));
                     ids += idsOf(read.entries);
                     // An empty page ends the loop even if it claims that more follows, since it
                     // brings no rows to go on from.
                     if (!read.more || read.entries.isEmpty())
                         break;
                     after = read.next;
                 }
                 return ids;
             }},
            // The media library: a page at a time as its grid scrolls, through the procedure's offset alone.
            {{u"QuorvelCore/media/MediaLibraryService.cpp MediaLibraryService::fetchPage rpc"_s}, "POST",
             "/rest/v1/rpc/media_library_page", noteRow, [this] { return readMediaToTheEnd(); }, 0,
             [](const Json &row) { return QString::fromStdString(row["id"].get<std::string>()).toLower(); },
             ListServerDouble::PageObject{"p_offset", "p_limit", "entries", "has_more"}},
            {{file + u"fetchEntriesWithIds pages"_s}, "GET", "/rest/v1/journal_entries", noteRow,
             [this, noteIds] { return idsOf(runTask(notes.fetchEntriesWithIds(noteIds(1100)))); }},
            {{file + u"fetchEntries pages"_s}, "GET", "/rest/v1/journal_entries", noteRow,
             [this, noteIds] { return idsOf(runTask(notes.fetchEntries(noteIds(1100)))); }},
            {{file + u"fetchOwnEntriesWithIdTexts pages"_s}, "GET", "/rest/v1/journal_entries", noteRow,
             [this, noteIds] {
                 // This read takes its ids as text, so the same 1100 ids are passed in the
                 // lower-case form of idText.
                 QStringList texts;
                 for (const QUuid &id : noteIds(1100))
                     texts.append(idText(id));
                 return idsOf(runTask(notes.fetchOwnEntriesWithIdTexts(QUuid::fromString(QString::fromLatin1(upperId)), texts)));
             }},
        };
    }

    // The media library's view model over its service, scrolled to the end of its grid.
    QStringList readMediaToTheEnd()
    {
        // Local to the call, so every read starts from an empty grid. The callbacks tie the view
        // model to the fixture's real service, which makes the request under test the service's
        // own while the view model decides the offsets.
        MediaLibraryViewModel library(
            [] { return std::optional<QString>(QString::fromLatin1(upperId)); },
            [this](MediaLibraryQuery query, qint64 offset) { return media.fetchPage(std::move(query), offset); },
            [this](QUuid id, bool refresh) { return media.fetchPreview(id, refresh); });
        // load brings the first page and loadMore each later one. The loop ends when nothing more
        // is promised, when a page fails, or after 100 rounds, so a grid that keeps promising more
        // cannot hang the test.
        runTask(library.load(MediaLibraryQuery{}));
        for (int page = 0; page < 100 && library.hasMore() && !library.errorMessage(); ++page)
            runTask(library.loadMore());
        // The view model keeps a failure as a message instead of throwing it, so it has to be
        // turned into a test failure here; otherwise it would show only as missing rows.
        if (library.errorMessage())
            ADD_FAILURE() << "a page failed: " << library.errorMessage()->toStdString();
        // Written out because id() is a method on these items, while idsOf reads a field.
        QStringList ids;
        for (const MediaLibraryItem &item : library.items())
            ids.append(idText(item.id()));
        return ids;
    }

    TaskGateway tasks{service};
    ProjectGateway projects{service};
    ThemeGateway themes{service};
    TodoGateway todos{service};
    DodorMapService map{service};
    CollaborationService collaboration{service};
    DictationService dictations{service};
    // The second collaborator is a callback that does nothing, as these tests look only at the
    // items read.
    NotificationsService inbox{NotificationsService::Collaborators{service, [](const QUuid &) {}}};
    NoteRowGateway notes{service};
    MediaLibraryService media{service};
};

// Procedure calls and listings that are not list reads: one request whose answer is an object, a count, a
// write's result or a few entries, sent without a range (so no page follows it). Each says what it answers.
const QMap<QString, QString> &oneAnswerProcedures()
{
    // A static map, so each call returns the same object. The loops below take cbegin() and cend()
    // from separate calls, which is valid only because of that. The tests use the keys alone; the
    // values explain each entry to whoever reads the list.
    static const QMap<QString, QString> sites{
        {u"QuorvelCore/account/AccountDeletion.cpp AccountDeletion::deleteAccountData rpc"_s, u"a write"_s},
        {u"QuorvelCore/account/ProfileGateway.cpp ProfileGateway::mergeOnboardingAnswers rpc"_s, u"a write"_s},
        {u"QuorvelCore/boards/BoardService.cpp BoardService::callProcedureBody rpc"_s, u"a board object or a write"_s},
        {u"QuorvelCore/dodormap/DodorMapService.cpp DodorMapService::callProcedureBody rpc"_s, u"an object"_s},
        {u"QuorvelCore/gateway/RecordingsBucket.cpp RecordingsBucket::callProcedure rpc"_s, u"a write"_s},
        {u"QuorvelCore/gateway/RecordingsBucket.cpp RecordingsBucket::logVerification listing"_s, u"the one file searched by its name"_s},
        {u"QuorvelCore/gateway/RecordingsBucket.cpp RecordingsBucket::verifyStorageBucket listing"_s, u"whether the bucket answers"_s},
        {u"QuorvelCore/inbox/NotificationsService.cpp NotificationsService::claimDeviceToken rpc"_s, u"a write"_s},
        {u"QuorvelCore/inbox/NotificationsService.cpp NotificationsService::markAllRead rpc"_s, u"a write"_s},
        {u"QuorvelCore/planning/ActivityStatsGateway.cpp ActivityStatsGateway::fetchCaptureStats rpc"_s, u"statistics"_s},
        {u"QuorvelCore/planning/ActivityStatsGateway.cpp ActivityStatsGateway::fetchCompositeActivityStats rpc"_s, u"statistics"_s},
        {u"QuorvelCore/planning/ActivityStatsGateway.cpp ActivityStatsGateway::fetchYearFocusStats rpc"_s, u"statistics"_s},
        {u"QuorvelCore/semantic/AIContextBuilder.cpp AIContextBuilder::updateTaskStats rpc"_s, u"a write"_s},
        {u"QuorvelCore/semantic/EntrySearchService.cpp EntrySearchService::vectorPass rpc"_s, u"the best matches, up to a count it names"_s},
        {u"QuorvelCore/semantic/VectorMatches.cpp EmbeddingService::findSimilarEntries rpc"_s, u"the best matches, up to a count it names"_s},
        {u"QuorvelCore/semantic/VectorMatches.cpp EmbeddingService::matchDocuments rpc"_s, u"the best matches, up to a count it names"_s},
        {u"QuorvelCore/sharing/CollaborationConnections.cpp CollaborationService::fetchSearch rpc"_s, u"a few people found"_s},
        {u"QuorvelCore/sharing/CollaborationService.cpp CollaborationService::resolvePendingInvites rpc"_s, u"a write"_s},
        {u"QuorvelCore/sharing/CollaborationShares.cpp CollaborationService::getCollaborators rpc"_s, u"one note's people"_s},
        {u"QuorvelCore/teams/SupabaseTeamDataStore.cpp SupabaseTeamDataStore::callProcedure rpc"_s, u"a team write or object"_s},
    };
    return sites;
}

// Paged reads not run here yet, each with where its read is covered.
const QMap<QString, QString> &readersRunElsewhere()
{
    // An entry here exempts a read from the sweep but not from the offset check, which still
    // examines the text of its function.
    static const QMap<QString, QString> sites{
        {u"QuorvelCore/claudecode/ClaudeCodeService.cpp ClaudeCodeService::fetchSessions range"_s, u"the query layer's own sweep"_s},
        {u"QuorvelCore/claudecode/ClaudeCodeTables.cpp jobs range"_s, u"the query layer's own sweep"_s},
        {u"QuorvelCore/export/DataExportService.cpp fetchAllRows pages"_s, u"DataExportServiceTest"_s},
        {u"QuorvelCore/semantic/AIContextBuilder.cpp AIContextBuilder::calculateCurrentStats pages"_s, u"the query layer's own sweep"_s},
        {u"QuorvelCore/semantic/AIContextBuilder.cpp AIContextBuilder::fetchProjects pages"_s, u"the query layer's own sweep"_s},
        {u"QuorvelCore/semantic/AIContextBuilder.cpp AIContextBuilder::fetchRecentEntries pages"_s, u"the query layer's own sweep"_s},
        {u"QuorvelCore/semantic/EntrySearchService.cpp EntrySearchService::keywordRows range"_s, u"the query layer's own sweep"_s},
    };
    return sites;
}

// Reads on by offset run elsewhere against servers that cap them and change entries between pages.
const QMap<QString, QString> &readersRunElsewhereWhileRowsChange()
{
    // Kept apart from the two maps above because the offset check leaves these out: they do read
    // on by offset, and the named test runs them under changing rows.
    static const QMap<QString, QString> sites{
        {u"QuorvelCore/gateway/StorageFolderWalk.cpp StorageFolderWalk::listFolderEntries listing"_s, u"StorageFolderWalkTest"_s},
    };
    return sites;
}

// Compares the two sets in both directions. A new list read in the sources fails until it gets an
// entry, and an entry fails once its read is gone. Renaming a function or moving it to another
// file changes its key, so that fails on both sides until the entry is updated.
TEST_F(PagedReadersSweepTest, EveryListReadTheSourcesHoldHasARowAndEveryRowAListRead)
{
    // A set, so it does not matter if a key is named by more than one list.
    QSet<QString> rows;
    for (const Reader &reader : readers())
        for (const QString &site : reader.sites)
            rows.insert(site);
    for (auto it = oneAnswerProcedures().cbegin(); it != oneAnswerProcedures().cend(); ++it)
        rows.insert(it.key());
    for (auto it = readersRunElsewhere().cbegin(); it != readersRunElsewhere().cend(); ++it)
        rows.insert(it.key());
    for (auto it = readersRunElsewhereWhileRowsChange().cbegin(); it != readersRunElsewhereWhileRowsChange().cend(); ++it)
        rows.insert(it.key());
    // The source root comes in as a compile-time macro, so the test needs the source tree present
    // where it runs. If nothing were found there, the second loop below would fail for every
    // entry.
    const QMap<QString, int> sites = pagedReadSites(QStringLiteral(TUVO_SOURCE_DIR));
    for (auto it = sites.cbegin(); it != sites.cend(); ++it)
        EXPECT_TRUE(rows.contains(it.key())) << "a list read without a row: " << it.key().toStdString() << ":" << it.value();
    for (const QString &row : std::as_const(rows))
        EXPECT_TRUE(sites.contains(row)) << "a row whose read is gone: " << row.toStdString();
}

// A read given an offset, or a range that starts past the top, reads a list on page by page while the user
// scrolls, so it must be run above against a server that deletes rows between two pages: no read left out of
// those runs may be one.
TEST_F(PagedReadersSweepTest, NoReadLeftOutOfTheRunsReadsOnByOffset)
{
    const QString sourceRoot = QStringLiteral(TUVO_SOURCE_DIR);
    const QMap<QString, int> sites = pagedReadSites(sourceRoot);
    // Matches the word "offset" anywhere in the function, in any case and even inside a name or
    // comment, as well as an executeRange call whose first argument is not a literal 0. So
    // executeRange(0, 199) passes, while executeRange(from, to) counts as reading on.
    const QRegularExpression readsOn(QStringLiteral(R"(offset|executeRange\(\s*(?!0\s*,))"),
                                     QRegularExpression::CaseInsensitiveOption);
    // Only the entries that the sweep does not run; the table's own readers meet their servers in
    // the last test.
    QStringList leftOut = oneAnswerProcedures().keys() + readersRunElsewhere().keys();
    for (const QString &site : std::as_const(leftOut)) {
        // A key missing from the sources is already reported by the test above, and it has no line
        // from which to look up a function.
        if (!sites.contains(site))
            continue;
        // The part of the key before the first space is the file, and the stored line lies inside
        // the function to be cut out.
        const QString body = enclosingFunctionText(sourceRoot, site.section(u' ', 0, 0), sites.value(site));
        // An empty text would contain no offset and so pass the next check without anything having
        // been examined.
        EXPECT_FALSE(body.isEmpty()) << site.toStdString();
        EXPECT_FALSE(readsOn.match(body).hasMatch())
            << "a read on by offset outside the runs: " << site.toStdString() << "\n" << body.toStdString();
    }
}

// Runs every reader against every way of answering. Each pairing gets its own rows and its own
// server double; the service objects stay the same throughout, so a reader must also cope with
// what its previous run left behind.
TEST_F(PagedReadersSweepTest, EveryReaderEndsWithEveryRowOnceWhateverTheServerDoes)
{
    signIn();
    for (const Reader &reader : readers()) {
        for (const ListServerWay way : everyListServerWay()) {
            SCOPED_TRACE(reader.sites.first().toStdString() + ", " + toString(way));
            // A server that ignores the range answers more than a whole page; the others a list the cap of
            // 7 splits into pages.
            const int count = way == ListServerWay::ignoresRange ? 1100 : 23;
            // The full list the server holds, numbered from 0. For most ways that is 23 rows,
            // which a cap of 7 splits into pages of 7, 7, 7 and 2, so the last page is a short
            // one.
            Json rows = Json::array();
            for (int i = 0; i < count; ++i)
                rows.push_back(reader.row(i));
            ListServerDouble server(backend, reader.method, reader.path, rows, way);
            // Set for the media library, whose range travels in the request body; empty for the
            // other readers.
            server.pageObject = reader.pageObject;
            // Number 5000 lies beyond the largest list of 1100, so an inserted row can never share
            // an id with an expected one.
            server.insertedRow = [&reader] { return reader.row(5000); };
            backend.clearRequests();

            QStringList read;
            // A read that throws becomes a failure of this pairing, and the loop goes on to the
            // rest. `read` then stays empty, so the comparison below fails as well.
            try {
                read = reader.read();
            } catch (const std::exception &error) {
                ADD_FAILURE() << "the read failed: " << error.what();
            }
            QStringList expected;
            // A reader of at most `limit` rows holds them, or all a server sent that ignored the limit.
            const bool bounded = reader.limit > 0 && way != ListServerWay::ignoresRange;
            // The smallest limit in the table is 40, so with 23 rows even a bounded reader is
            // expected to hold them all. When the range is ignored, all 1100 are expected,
            // whatever the limit.
            for (int i = 0; i < count && (!bounded || i < reader.limit); ++i)
                expected.append(reader.key(rows[size_t(i)]));
            // A row added elsewhere during the read is listed once where a page holds it.
            QStringList sortedRead = read;
            const QString added = reader.key(reader.row(5000));
            // removeAll takes the inserted row out and returns how often it was there. A read may
            // have missed it or caught it once, and either way the comparison below sees only the
            // original rows.
            EXPECT_LE(sortedRead.removeAll(added), 1) << "the added row once";
            // Both sides are sorted, so order is not tested here. Duplicates stay in the list, so
            // a row read twice makes the two sides differ just as a missing row does.
            sortedRead.sort();
            expected.sort();
            EXPECT_EQ(sortedRead, expected) << "every row once";
            // Reaching the double's ceiling on answers means the reader kept asking past the end
            // of the list, so the count has to stay below it.
            EXPECT_LT(server.answered, server.maxAnswers) << "the read ended";
            // The map's links from a procedure answering its whole array at any offset: one request.
            if (way == ListServerWay::ignoresRange)
                EXPECT_EQ(server.answered, 1) << "one read";
        }
    }
}

} // namespace
} // namespace quorvel::test
