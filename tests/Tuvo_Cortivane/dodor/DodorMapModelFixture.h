/*
 * Runs a real map view model against in-memory backends whose replies a test can give at once,
 * hold back or fail. Service calls go from the model through lambdas into fake endpoints, which
 * record the arguments and then either return a preset answer or wait at a gate. Releasing a gate
 * resumes the waiting coroutine, so a test decides the order in which replies land. The fixture
 * starts with a small standard map and a model built over it, and leaves loading to the test. A
 * test that needs another service takes the set, changes it and builds a new model before it
 * loads.
 */
#pragma once

#include "DodorMapViewModel.h"

#include "Gate.h"
#include "ManualClock.h"
#include "TaskRunner.h"
#include "notes/JournalEntry.h"
#include "support/NotificationCenter.h"

#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <memory>
#include <stdexcept>
#include <tuple>

namespace quorvel::test {

// A reply a test answers or fails by hand.
template<typename T>
struct DodorHeldReply
{
    Gate gate;
    std::optional<T> value; // none: the call fails

    void answer(T reply)
    {
        // The value goes in before the gate opens, because the resumed coroutine reads it straight
        // away.
        value = std::move(reply);
        gate.release();
    }
    // Opens the gate with no value set, which the waiting side takes as a failure.
    void fail() { gate.release(); }
};

// One backend call: answered at once from `answer` (none fails), or held until the test answers.
template<typename T, typename... Args>
struct DodorEndpoint
{
    // Read when a call is made: changing it later leaves calls already waiting as they are.
    bool hold = false;
    std::optional<T> answer;
    // Arguments of the calls in order, recorded before the outcome is decided, so failed and held
    // calls count too.
    QList<std::tuple<Args...>> calls;
    QList<std::shared_ptr<DodorHeldReply<T>>> held;

    // Arguments come by value so that they live in the coroutine's frame. After the wait only the
    // local reply is used, not the endpoint's members.
    QCoro::Task<T> call(Args... args)
    {
        calls.append(std::tuple<Args...>(args...));
        if (!hold) {
            if (!answer)
                throw std::runtime_error("offline");
            T copy = *answer; // co_return of the member itself would move it away
            co_return copy;
        }
        auto reply = std::make_shared<DodorHeldReply<T>>();
        // Stored before the wait, so the test finds the reply as soon as the call has suspended.
        held.append(reply);
        co_await reply->gate;
        if (!reply->value)
            throw std::runtime_error("offline");
        // A held call returns what the test handed to its reply; `answer` is not consulted.
        co_return *reply->value;
    }
};

// Makes a fixed, readable UUID: dodorId('3', 4) is "30000000-0000-4000-8000-000000000004". The
// kind should be a lowercase hex digit, since board keys go through QUuid and come back in
// lowercase.
inline QString dodorId(char kind, int n)
{
    return QChar::fromLatin1(kind) + QStringLiteral("0000000-0000-4000-8000-") +
           QStringLiteral("%1").arg(n, 12, 10, QLatin1Char('0'));
}

// Ids of the standard map: two projects (P1 with theme T1), the unfiled notes, four notes.
struct DodorIds
{
    QString p1 = dodorId('1', 1);
    QString p2 = dodorId('1', 2);
    QString t1 = dodorId('2', 1);
    QString n1 = dodorId('3', 1); // in T1, newest
    QString n2 = dodorId('3', 2); // P1 without a theme
    QString n3 = dodorId('3', 3); // P2, oldest
    QString u1 = dodorId('3', 4); // unfiled, undated
};

// The source type defaults to voice; pass {} for an entry without one, which a source filter then
// leaves out.
inline BoardEntry dodorEntry(const QString &id, std::optional<QString> theme, QString title,
                             std::optional<QDateTime> at, std::optional<QString> source = QStringLiteral("voice"))
{
    return BoardEntry{.id = id, .title = std::move(title), .snippet = QStringLiteral("about ") + id,
                      .sourceType = std::move(source), .timestamp = std::move(at), .themeId = std::move(theme)};
}

inline HomeBoardProject dodorHomeRow(const QString &id, QList<BoardTheme> themes = {}, qint64 openTasks = 0)
{
    HomeBoardProject row;
    row.projectId = id;
    // Only the first two characters are used, so P1 and P2 are both named "Project 10"; tell rows
    // apart by id.
    row.name = QStringLiteral("Project ") + id.left(2);
    row.entryCount = 2;
    row.openTaskCount = openTasks;
    row.themes = std::move(themes);
    return row;
}

inline ProjectBoard dodorBoard(std::optional<QString> project, QList<BoardTheme> themes, QList<BoardEntry> entries)
{
    // Without a project id the board stands for the unfiled notes.
    ProjectBoard board;
    board.project.id = std::move(project);
    board.project.name = QStringLiteral("Board");
    board.themes = std::move(themes);
    board.entries = std::move(entries);
    return board;
}

inline DodorEntryLink dodorLink(const QString &source, const QString &target, double cosine,
                                std::optional<QString> sourceProject = {}, std::optional<QString> targetProject = {})
{
    DodorEntryLink link;
    link.sourceEntryId = source;
    link.targetEntryId = target;
    link.cosine = cosine;
    link.sourceProjectId = std::move(sourceProject);
    link.targetProjectId = std::move(targetProject);
    return link;
}

inline EntryCard dodorCard(const QString &id, std::optional<QString> project, std::optional<QString> source = {})
{
    EntryCard card;
    card.id = id;
    card.title = QStringLiteral("Card ") + id.right(2);
    card.snippet = QStringLiteral("card snippet");
    card.sourceType = std::move(source);
    card.projectId = std::move(project);
    return card;
}

// The model over fake services, a manual clock, a private notification centre and the offscreen clipboard.
struct DodorMapModelFixture
{
    DodorIds ids;
    ManualClock clock;
    NotificationCenter centre;
    // Read through the services at each call, so assigning it switches or signs out the account
    // without telling the model.
    std::optional<QUuid> user = QUuid(dodorId('9', 1));
    DodorEndpoint<HomeBoard, QUuid, bool> home;
    DodorEndpoint<ThemeAreaBoard, QUuid, bool> areas;
    DodorEndpoint<QList<ProjectLink>, bool> projectLinks;
    DodorEndpoint<QList<DodorEntryLink>, bool> noteLinks;
    DodorEndpoint<QList<EntryCard>, QStringList> cards;
    DodorEndpoint<QList<JournalEntry>, QString, int> search;
    DodorEndpoint<QList<JournalEntry>, QList<QUuid>> entries;
    // Project boards by key ("unfiled" for none); a key without a board fails.
    QHash<QString, ProjectBoard> boards;
    bool holdBoards = false;
    // Keys in the order asked, including those that fail; releaseBoards relies on this order to
    // match replies to boards.
    QStringList boardRequests;
    QList<std::shared_ptr<DodorHeldReply<ProjectBoard>>> heldBoards;
    // Declared last so that it is destroyed first: its services point at the members above.
    std::unique_ptr<DodorMapViewModel> model;

    DodorMapModelFixture()
    {
        const QDateTime at = clock.now();
        BoardTheme theme{.id = ids.t1, .name = QStringLiteral("Ideas")};
        HomeBoard standard;
        standard.projects = {dodorHomeRow(ids.p1, {theme}, 3), dodorHomeRow(ids.p2)};
        // These counts match the boards below: one unfiled note, and four notes with N1, N2 and
        // N3.
        standard.unfiled.entryCount = 1;
        standard.totals.noteCount = 4;
        home.answer = standard;
        areas.answer = ThemeAreaBoard();
        projectLinks.answer = QList<ProjectLink>();
        noteLinks.answer = QList<DodorEntryLink>{dodorLink(ids.n1, ids.n3, 0.8, ids.p1, ids.p2)};
        cards.answer = QList<EntryCard>();
        search.answer = QList<JournalEntry>();
        entries.answer = QList<JournalEntry>();
        // N1 has the theme and the voice source, N2 neither. Dates are taken from the manual
        // clock, so one to three days of age hold whenever the test runs.
        boards.insert(ids.p1, dodorBoard(ids.p1, {theme},
                                         {dodorEntry(ids.n1, ids.t1, QStringLiteral("Straße plans"), at.addDays(-1)),
                                          dodorEntry(ids.n2, {}, QStringLiteral("Budget"), at.addDays(-2), {})}));
        boards.insert(ids.p2, dodorBoard(ids.p2, {}, {dodorEntry(ids.n3, {}, QStringLiteral("Trip"), at.addDays(-3))}));
        boards.insert(QStringLiteral("unfiled"),
                      dodorBoard({}, {}, {dodorEntry(ids.u1, {}, QStringLiteral("Loose"), std::nullopt)}));
        model = std::make_unique<DodorMapViewModel>(services());
    }

    // Written out instead of using DodorEndpoint because the answer depends on the project. The
    // user and the force flag are ignored.
    QCoro::Task<ProjectBoard> projectBoard(std::optional<QUuid> project, QUuid, bool)
    {
        const QString key = project ? project->toString(QUuid::WithoutBraces) : QStringLiteral("unfiled");
        boardRequests.append(key);
        std::optional<ProjectBoard> board;
        if (holdBoards) {
            auto reply = std::make_shared<DodorHeldReply<ProjectBoard>>();
            heldBoards.append(reply);
            co_await reply->gate;
            // Stays empty when the reply was failed, which leads to the same error as a key
            // without a board.
            board = reply->value;
        } else if (boards.contains(key)) {
            board = boards.value(key);
        }
        if (!board)
            throw std::runtime_error("offline");
        co_return *board;
    }

    // Answers the held board requests from `boards`, oldest first.
    void releaseBoards()
    {
        // The list is emptied first because an answer can resume the model, which then asks for
        // its next boards. Those go into the fresh list and stay held until the next call.
        const auto replies = std::exchange(heldBoards, {});
        // Also taken before answering, while the newest keys still belong to the held replies.
        // With six requests made and three held, mid(3) gives the keys of the second batch.
        // Replies a test has taken out must be older than these.
        const QStringList keys = boardRequests.mid(boardRequests.size() - replies.size());
        for (qsizetype i = 0; i < replies.size(); ++i) {
            if (boards.contains(keys.at(i)))
                replies.at(i)->answer(boards.value(keys.at(i)));
            else
                replies.at(i)->fail();
        }
    }

    // Each call gives a fresh set, but the sets share this fixture's endpoints, clock and
    // notification centre, so the fixture must outlive any model built from one.
    DodorMapViewModel::Services services()
    {
        DodorMapViewModel::Services s;
        s.currentUserId = [this] { return user; };
        s.homeBoard = [this](QUuid id, bool force) { return home.call(id, force); };
        s.themeAreas = [this](QUuid id, bool force) { return areas.call(id, force); };
        s.projectBoard = [this](std::optional<QUuid> project, QUuid id, bool force) {
            return projectBoard(project, id, force);
        };
        s.projectLinks = [this](bool force) { return projectLinks.call(force); };
        s.dodorLinks = [this](bool force) { return noteLinks.call(force); };
        s.entryCards = [this](QStringList wanted) { return cards.call(std::move(wanted)); };
        s.searchNotes = [this](QString query, int limit) { return search.call(std::move(query), limit); };
        s.fetchEntries = [this](QList<QUuid> wanted) { return entries.call(std::move(wanted)); };
        s.clock = &clock;
        s.notifications = &centre;
        return s;
    }

    // For replies that are not held. A test that holds one calls load itself, answers, and then
    // passes the task to runTask.
    void loadAll(bool force = false) { runTask(model->load(force)); }
};

} // namespace quorvel::test
