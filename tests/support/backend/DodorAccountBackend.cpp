/*
 * Scripts a BackendDouble with JSON answers for six POST routes under /rest/v1/rpc, drawn from one
 * of two note accounts. The first is a fixed table of fourteen notes; the second is computed from
 * four sizes, so that note, project and theme follow from plain index arithmetic. Answers that
 * depend on no request are built once while the routes are registered, whereas project boards and
 * entry cards are built per request from its JSON body. In both accounts the unfiled notes act as
 * one more project, written as a null pointer in the first and as the index `projects` in the
 * second.
 */
#include "DodorAccountBackend.h"

#include "BackendDouble.h"

#include <QtCore/QString>

#include <memory>
#include <string_view>

using namespace Qt::StringLiterals;

namespace quorvel::test::dodor_account {

namespace {

using Json = nlohmann::ordered_json;

const char *const kitchen = "6f1c2a4e-3b7d-4e8f-a0c6-5d2b9e1f7a31";
const char *const garden = "a2d4f6b8-1c3e-4a5b-9d7f-2e4c6a8b0d12";
const char *const reading = "c9e8d7f6-5a4b-4c3d-8e2f-1a0b9c8d7e63";
const char *const quotes = "11111111-aaaa-4aaa-8aaa-000000000001";
const char *const permits = "11111111-aaaa-4aaa-8aaa-000000000002";
const char *const seedlings = "11111111-aaaa-4aaa-8aaa-000000000003";
const char *const novels = "11111111-aaaa-4aaa-8aaa-000000000004";

// Pads n with zeros to twelve decimal digits as the last group: note 12 becomes
// "5e0d0000-0000-4000-8000-000000000012".
QString noteId(int n)
{
    return u"5e0d0000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0'));
}

struct Note
{
    // Must equal the row's position in `notes` plus one, because noteLink() finds a note at index
    // n - 1.
    int n;
    const char *project; // null: unfiled
    // Null for a note in no theme. Otherwise it has to be a theme that themesOf() lists for the
    // same project, or a board would show an entry whose theme it doesn't name.
    const char *theme;
    const char *title;
    const char *when;
    const char *source;
};

// Some literals further down repeat facts of this table and must change with it: the count of 2
// given to each theme, and each `lastActivity` on the home board, which is the newest `when` of
// that project (note 8 for the garden, note 12 for the unfiled).
const Note notes[] = {
    {1, kitchen, quotes, "Quote from Marlow Joinery for the cabinets", "2026-12-14T09:12:00Z", "voice"},
    {2, kitchen, quotes, "Second quote: worktops in oak or quartz", "2026-12-12T17:40:00Z", "text"},
    {3, kitchen, permits, "Ask the council whether the wall is load-bearing", "2026-12-10T08:05:00Z", "voice"},
    {4, kitchen, permits, "Building control visit booked for January", "2026-12-16T11:30:00Z", "text"},
    {5, kitchen, nullptr, "Where the fridge should go", "2026-12-03T19:22:00Z", "voice"},
    {6, garden, seedlings, "Tomato seedlings need potting on", "2026-12-15T07:48:00Z", "voice"},
    {7, garden, seedlings, "Sweet peas sown in root trainers", "2026-12-09T16:10:00Z", "text"},
    {8, garden, nullptr, "Fence panel by the shed blew down", "2026-12-17T08:55:00Z", "voice"},
    {9, reading, novels, "Finished The Remains of the Day", "2026-12-01T22:14:00Z", "text"},
    {10, reading, novels, "Thoughts on unreliable narrators", "2026-12-02T21:40:00Z", "voice"},
    {11, reading, nullptr, "Library holds to pick up", "2026-12-13T12:00:00Z", "text"},
    {12, nullptr, nullptr, "Call the plumber about the radiator", "2026-12-17T10:02:00Z", "voice"},
    {13, nullptr, nullptr, "Gift ideas for Nan", "2026-12-16T20:31:00Z", "text"},
    {14, nullptr, nullptr, "Idea: a herb shelf over the sink", "2026-12-15T13:15:00Z", "voice"},
};

// Two nulls count as equal, which is how a null project selects the unfiled notes. The null checks
// come first because a string_view must not be built from a null pointer. The text is compared
// exactly, letter case included.
bool sameId(const char *a, const char *b)
{
    return (a == nullptr && b == nullptr) || (a && b && std::string_view(a) == b);
}

Json theme(const char *id, const char *name, const char *emoji, int count, int order)
{
    return Json{{"id", id}, {"name", name}, {"emoji", emoji}, {"sortOrder", order}, {"isUserEdited", false},
                {"entryCount", count}, {"openTaskCount", 0}};
}

Json themesOf(const char *project)
{
    if (sameId(project, kitchen))
        return Json::array({theme(quotes, "Quotes", "💬", 2, 0), theme(permits, "Permits", "📋", 2, 1)});
    if (sameId(project, garden))
        return Json::array({theme(seedlings, "Seedlings", "🌱", 2, 0)});
    if (sameId(project, reading))
        return Json::array({theme(novels, "Novels", "📚", 2, 0)});
    // Null, the unfiled case, ends here. An explicit empty array is needed since a default Json
    // would be sent as null.
    return Json::array();
}

// Counts by scanning the table, with null counting the unfiled notes: 5 for the kitchen, 3 each
// for the garden, the reading list and the unfiled, 14 in all.
int countOf(const char *project)
{
    int count = 0;
    for (const Note &note : notes)
        count += sameId(note.project, project);
    return count;
}

// The note count and the themes come from the id; the task counts and the last activity are taken
// as given, so the caller keeps them in step with the table.
Json homeRow(const char *id, const char *name, const char *emoji, const char *color, int open, int overdue,
             const char *lastActivity)
{
    return Json{{"id", id}, {"name", name}, {"emoji", emoji}, {"color", color}, {"entryCount", countOf(id)},
                {"openTaskCount", open}, {"overdueTaskCount", overdue}, {"lastActivity", lastActivity},
                {"themes", themesOf(id)}};
}

// The task totals are literals that have to match the rows above them: 4 + 2 + 0 open plus 1
// unfiled makes 7, and the kitchen's one overdue task is the total of 1.
Json homeBoard()
{
    return Json{{"projects", Json::array({homeRow(kitchen, "Kitchen renovation", "🔨", "#E07A5F", 4, 1, "2026-12-16T11:30:00Z"),
                                          homeRow(garden, "Spring garden", "🌷", "#81B29A", 2, 0, "2026-12-17T08:55:00Z"),
                                          homeRow(reading, "Reading list", "📖", "#3D5A80", 0, 0, "2026-12-13T12:00:00Z")})},
                {"unfiled", {{"entryCount", countOf(nullptr)}, {"openTaskCount", 1}, {"overdueTaskCount", 0},
                             {"lastActivity", "2026-12-17T10:02:00Z"}, {"themes", Json::array()}}},
                {"totals", {{"noteCount", std::size(notes)}, {"openTaskCount", 7}, {"overdueTaskCount", 1}}}};
}

Json areaMember(const char *themeId, const char *themeName, const char *project, const char *projectName,
                const char *color)
{
    return Json{{"themeId", themeId}, {"themeName", themeName}, {"projectId", project}, {"projectName", projectName},
                {"projectColor", color}, {"entryCount", 2}};
}

Json themeAreas()
{
    Json home{{"id", "area-home"}, {"name", "Home and garden"}, {"emoji", "🏡"}, {"isUserEdited", false},
              {"entryCount", 6}, {"openTaskCount", 3}, {"overdueTaskCount", 1}, {"projectCount", 2},
              {"lastActivity", "2026-12-17T08:55:00Z"},
              {"members", Json::array({areaMember(permits, "Permits", kitchen, "Kitchen renovation", "#E07A5F"),
                                       areaMember(seedlings, "Seedlings", garden, "Spring garden", "#81B29A")})}};
    // Of the four themes, permits and seedlings sit in the area, which leaves quotes and novels as
    // the 2 ungrouped.
    return Json{{"areas", Json::array({home})}, {"ungroupedThemeCount", 2}, {"themeCount", 4}};
}

// The kitchen's open tasks: one that came from its first note, one of no note.
Json kitchenTasks()
{
    // Table order decides which note is first, here number 1. The second task leaves `entryId` out
    // altogether instead of sending null.
    int first = 0;
    for (const Note &note : notes)
        if (sameId(note.project, kitchen)) {
            first = note.n;
            break;
        }
    return Json::array({Json{{"id", "7a5c0000-0000-4000-8000-000000000001"}, {"title", "Ask the plumber for a quote"},
                             {"isCompleted", false}, {"entryId", noteId(first).toStdString()}},
                        Json{{"id", "7a5c0000-0000-4000-8000-000000000002"}, {"title", "Pick the tiles"},
                             {"isCompleted", false}}});
}

// A missing, null or unknown project id isn't an error: `project` stays null and the answer is the
// board of the unfiled notes.
Json projectBoard(const Json &request, bool withTasks)
{
    const Json projectParam = request.value("p_project_id", Json());
    // The type is tested first because get<std::string>() throws on a JSON null.
    const std::string wanted = projectParam.is_string() ? projectParam.get<std::string>() : std::string();
    const char *project = nullptr;
    const char *name = "Unfiled";
    for (const auto &[id, label] : {std::pair{kitchen, "Kitchen renovation"}, std::pair{garden, "Spring garden"},
                                    std::pair{reading, "Reading list"}}) {
        // The request may spell the id in either case. From here on `project` points at the
        // constant, so the exact comparisons in sameId() and themesOf() still hold.
        if (QString::fromStdString(wanted).compare(QLatin1String(id), Qt::CaseInsensitive) == 0) {
            project = id;
            name = label;
        }
    }
    Json entries = Json::array();
    for (const Note &note : notes) {
        if (!sameId(note.project, project))
            continue;
        // Every third note has one open task: 3, 6, 9 and 12.
        Json entry{{"id", noteId(note.n).toStdString()}, {"title", note.title}, {"snippet", std::string("About ") + note.title},
                   {"sourceType", note.source}, {"timestamp", note.when}, {"openTaskCount", note.n % 3 == 0 ? 1 : 0}};
        if (note.theme)
            entry["themeId"] = note.theme;
        entries.push_back(entry);
    }
    Json board{{"project", {{"name", name}}}, {"themes", themesOf(project)}, {"entries", entries},
               {"tasks", withTasks && sameId(project, kitchen) ? kitchenTasks() : Json::array()},
               {"links", Json::array()}};
    // The unfiled board carries a project name but no project id.
    if (project)
        board["project"]["id"] = project;
    return board;
}

// Takes note numbers from 1 to 14, not indexes; a number outside that range would read past the
// table.
Json noteLink(int a, int b, double cosine)
{
    // An unfiled note gives a JSON null here, while entryCards() omits the key. noteLink(5, 14,
    // 0.74) thus has the kitchen as source project and null as target.
    const auto projectOf = [](int n) { return notes[n - 1].project ? Json(notes[n - 1].project) : Json(); };
    return Json{{"sourceEntryId", noteId(a).toStdString()}, {"targetEntryId", noteId(b).toStdString()},
                {"cosine", cosine}, {"sourceProjectId", projectOf(a)}, {"targetProjectId", projectOf(b)}};
}

Json dodorLinks()
{
    return Json::array({noteLink(1, 2, 0.91), noteLink(3, 4, 0.87), noteLink(5, 14, 0.74), noteLink(6, 7, 0.88),
                        noteLink(8, 12, 0.62), noteLink(9, 10, 0.83), noteLink(2, 14, 0.66), noteLink(11, 9, 0.7)});
}

// These values are set by hand and not worked out from dodorLinks(). Null in `b` stands for the
// unfiled notes.
Json projectLinks()
{
    return Json::array({Json{{"a", kitchen}, {"b", garden}, {"cosine", 0.58}}, Json{{"a", kitchen}, {"b", nullptr}, {"cosine", 0.52}},
                        Json{{"a", reading}, {"b", nullptr}, {"cosine", 0.41}}});
}

// Cards come back in the order of `p_ids`; an id that matches no note is skipped, and one named
// twice yields two cards.
Json entryCards(const Json &request)
{
    Json cards = Json::array();
    for (const auto &id : request.value("p_ids", Json::array())) {
        for (const Note &note : notes) {
            if (noteId(note.n).toStdString() != id.get<std::string>())
                continue;
            Json card{{"id", id}, {"title", note.title}, {"snippet", std::string("About ") + note.title},
                      {"sourceType", note.source}, {"timestamp", note.when}, {"openTaskCount", 0}};
            if (note.project)
                card["projectId"] = note.project;
            if (note.theme)
                card["themeId"] = note.theme;
            cards.push_back(card);
        }
    }
    return cards;
}

} // namespace

// `tasks` affects only the task list of the kitchen's project board; the counts on the home board
// are the same either way. A single reply per route is enough, as the last one queued repeats.
void serve(BackendDouble &backend, Tasks tasks)
{
    const bool withTasks = tasks == Tasks::kitchen;
    const auto json = [](Json body) { return ScriptedReply::json(200, body); };
    backend.on("POST", "/rest/v1/rpc/fetch_home_board", json(homeBoard()));
    backend.on("POST", "/rest/v1/rpc/fetch_theme_areas", json(themeAreas()));
    // The handler runs long after this function has returned, so it captures by value.
    backend.on("POST", "/rest/v1/rpc/fetch_project_board",
               [json, withTasks](const RecordedRequest &request) { return json(projectBoard(request.json(), withTasks)); });
    backend.on("POST", "/rest/v1/rpc/fetch_project_links", json(projectLinks()));
    backend.on("POST", "/rest/v1/rpc/fetch_dodor_links", json(dodorLinks()));
    backend.on("POST", "/rest/v1/rpc/fetch_entry_cards",
               [json](const RecordedRequest &request) { return json(entryCards(request.json())); });
}

namespace {

// The number fills both the first group, after the kind letter, and the last: ('b', 102) gives
// "b0000102-0000-4000-8000-000000000102". The kind has to be a hex digit and n at most seven
// digits for the id to keep the shape of a UUID.
QString generatedId(char kind, int n)
{
    return QStringLiteral("%1%2-0000-4000-8000-%3").arg(QLatin1Char(kind)).arg(n, 7, 10, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0'));
}

// Holds just the sizes and derives everything else on demand, so equal sizes give equal data.
// Notes and projects are numbered from 0, themes from 1.
struct LargeAccount
{
    int projects;
    int themesPerProject;
    int notes;
    int links;

    // Notes are dealt out in turn: with 3 projects, notes 0, 1 and 2 go to projects 0, 1 and 2,
    // note 3 is unfiled, and note 4 starts again at project 0.
    int projectOf(int note) const { return note % (projects + 1); } // `projects`: unfiled
    // The theme moves on once every project and the unfiled have had a note. With 3 projects of 2
    // themes, note 9 is in project 9 % 4 = 1 and theme (9 / 4) % 3 = 2.
    int themeOf(int note) const { return (note / (projects + 1)) % (themesPerProject + 1); } // 0: no folder
    std::string project(int p) const { return generatedId('a', p).toStdString(); }
    // Ids stay distinct up to 100 themes per project; beyond that, theme 101 of project 0 and
    // theme 1 of project 1 would share the number 101.
    std::string theme(int p, int t) const { return generatedId('b', p * 100 + t).toStdString(); }
    std::string note(int n) const { return generatedId('c', n).toStdString(); }

    // Passing `projects` counts the unfiled notes. Each call walks all notes, and themes() calls
    // it once per theme, so the home board's cost grows with projects × themes × notes.
    int notesIn(int p) const
    {
        int count = 0;
        for (int n = 0; n < notes; ++n)
            count += projectOf(n) == p;
        return count;
    }

    Json themes(int p) const
    {
        Json list = Json::array();
        if (p >= projects)
            return list;
        // Starts at 1 because 0 means no folder. The entry count is an even share rounded down,
        // with the notes in no folder as one share: 10 notes and 2 themes give 10 / 3 = 3.
        for (int t = 1; t <= themesPerProject; ++t)
            list.push_back(Json{{"id", theme(p, t)}, {"name", "Folder " + std::to_string(t)}, {"emoji", "📁"},
                                {"sortOrder", t}, {"isUserEdited", false}, {"entryCount", notesIn(p) / (themesPerProject + 1)},
                                {"openTaskCount", 0}});
        return list;
    }

    Json home() const
    {
        Json rows = Json::array();
        for (int p = 0; p < projects; ++p)
            rows.push_back(Json{{"id", project(p)}, {"name", "Project " + std::to_string(p + 1)}, {"emoji", "📦"},
                                {"color", "#3D5A80"}, {"entryCount", notesIn(p)}, {"openTaskCount", 1},
                                {"overdueTaskCount", 0}, {"lastActivity", "2026-12-16T11:30:00Z"}, {"themes", themes(p)}});
        // Each project row has one open task and the unfiled none, hence a total equal to
        // `projects`.
        return Json{{"projects", rows},
                    {"unfiled", {{"entryCount", notesIn(projects)}, {"openTaskCount", 0}, {"overdueTaskCount", 0},
                                 {"lastActivity", "2026-12-17T10:02:00Z"}, {"themes", Json::array()}}},
                    {"totals", {{"noteCount", notes}, {"openTaskCount", projects}, {"overdueTaskCount", 0}}}};
    }

    Json card(int n) const
    {
        Json card{{"id", note(n)}, {"title", "Note " + std::to_string(n)}, {"snippet", "About note " + std::to_string(n)},
                  {"sourceType", n % 2 ? "voice" : "text"}, {"timestamp", "2026-12-10T09:00:00Z"}, {"openTaskCount", 0}};
        if (projectOf(n) < projects) {
            card["projectId"] = project(projectOf(n));
            // Nested in the project test because themeOf() can be above 0 for an unfiled note too:
            // with 3 projects of 2 themes, note 7 is unfiled yet gets theme 1.
            if (themeOf(n) > 0)
                card["themeId"] = theme(projectOf(n), themeOf(n));
        }
        return card;
    }

    Json board(const Json &request) const
    {
        const Json wanted = request.value("p_project_id", Json());
        // Starts as the unfiled index and stays so when no project matches or the id isn't a
        // string.
        int p = projects;
        for (int candidate = 0; candidate < projects && wanted.is_string(); ++candidate)
            if (QString::fromStdString(wanted.get<std::string>()).compare(QString::fromStdString(project(candidate)), Qt::CaseInsensitive) == 0)
                p = candidate;
        Json entries = Json::array();
        for (int n = 0; n < notes; ++n)
            if (projectOf(n) == p) {
                Json entry = card(n);
                // The board already names its project, so its entries drop the id that card()
                // adds; for unfiled notes there is none to erase.
                entry.erase("projectId");
                entries.push_back(entry);
            }
        Json result{{"project", {{"name", p < projects ? "Project " + std::to_string(p + 1) : std::string("Unfiled")}}},
                    {"themes", themes(p)}, {"entries", entries}, {"tasks", Json::array()}, {"links", Json::array()}};
        if (p < projects)
            result["project"]["id"] = project(p);
        return result;
    }

    // Needs at least one note when `links` is above 0, as both ends are taken modulo `notes`.
    Json noteLinks() const
    {
        Json list = Json::array();
        const auto projectJson = [&](int n) { return projectOf(n) < projects ? Json(project(projectOf(n))) : Json(); };
        for (int l = 0; l < links; ++l) {
            // The two strides spread the links over the account without randomness. Pairs recur
            // after `notes` steps: with 100 notes, links 0 and 100 both join notes 0 and 1, with
            // cosines 0.60 and 0.70.
            const int a = (l * 7) % notes;
            const int b = (l * 13 + 1) % notes;
            // Drops a link from a note to itself, so the list can be shorter than `links`: with 5
            // notes, link 4 has 28 % 5 = 3 and 53 % 5 = 3.
            if (a == b)
                continue;
            list.push_back(Json{{"sourceEntryId", note(a)}, {"targetEntryId", note(b)}, {"cosine", 0.6 + (l % 30) / 100.0},
                                {"sourceProjectId", projectJson(a)}, {"targetProjectId", projectJson(b)}});
        }
        return list;
    }
};

} // namespace

void serveLarge(BackendDouble &backend, int projects, int themesPerProject, int notes, int links)
{
    // Shared by the two handlers, which keep the account alive after this function returns.
    const auto account = std::make_shared<LargeAccount>(LargeAccount{projects, themesPerProject, notes, links});
    const auto json = [](Json body) { return ScriptedReply::json(200, body); };
    backend.on("POST", "/rest/v1/rpc/fetch_home_board", json(account->home()));
    // With no areas, every theme is ungrouped, so both counts are the full product.
    backend.on("POST", "/rest/v1/rpc/fetch_theme_areas",
               json(Json{{"areas", Json::array()}, {"ungroupedThemeCount", projects * themesPerProject},
                         {"themeCount", projects * themesPerProject}}));
    backend.on("POST", "/rest/v1/rpc/fetch_project_board",
               [account, json](const RecordedRequest &request) { return json(account->board(request.json())); });
    backend.on("POST", "/rest/v1/rpc/fetch_project_links", json(Json::array()));
    backend.on("POST", "/rest/v1/rpc/fetch_dodor_links", json(account->noteLinks()));
    backend.on("POST", "/rest/v1/rpc/fetch_entry_cards", [account, json](const RecordedRequest &request) {
        Json cards = Json::array();
        // Every id is compared with each note's generated id, so the work is ids × notes: 50 ids
        // against 2,000 notes take 100,000 comparisons. Cards follow the order of the ids, and
        // unknown ids add nothing.
        for (const auto &id : request.json().value("p_ids", Json::array()))
            for (int n = 0; n < account->notes; ++n)
                if (QString::fromStdString(account->note(n)).compare(QString::fromStdString(id.get<std::string>()), Qt::CaseInsensitive) == 0)
                    cards.push_back(account->card(n));
        return json(cards);
    });
}

// Gives the same list that serveLarge() answers for fetch_dodor_links when called with the same
// four sizes, without needing a backend.
Json largeNoteLinks(int projects, int themesPerProject, int notes, int links)
{
    return LargeAccount{projects, themesPerProject, notes, links}.noteLinks();
}

} // namespace quorvel::test::dodor_account
