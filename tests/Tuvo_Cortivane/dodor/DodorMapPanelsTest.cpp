/*
 * Checks the state objects behind the map's panels without drawing anything: search bar, result
 * list, selection bar, trail and organization menu. Each test sets inputs and compares the texts,
 * symbols and rows that come out, often from a table of cases. The search bar reports edits but
 * leaves it to its host to write them back, which BoundSearchBar does here. The result list reads
 * a live map model instead, so its tests go through the same query, report and pause steps as the
 * model's own.
 */
#include "DodorMapModelFixture.h"

#include "ConstellationTrailState.h"
#include "DodorMapOrganizationMenuState.h"
#include "DodorMapSearchResultsState.h"
#include "GalaxySearchBarState.h"
#include "GalaxySelectionBarState.h"

#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace dodor_map_panels {

// The bar with its host: edits are written back into the bound query and filter, as the screen does.
struct BoundSearchBar
{
    // Declared before the spies, because they connect to it while the members are being
    // initialized.
    GalaxySearchBarState bar;
    QSignalSpy queryChanges{&bar, &GalaxySearchBarState::queryChange};
    QSignalSpy clears{&bar, &GalaxySearchBarState::clear};
    // Every filter the bar asked for, in order. The last one is compared to see a whole filter,
    // not just the part that was chosen.
    QList<DocumentFilter> filterEdits;

    BoundSearchBar()
    {
        // Closes the loop for the query: an edit only emits a signal, and the bound value changes
        // when the host sets it. Without this connection the bar would keep its old query.
        QObject::connect(&bar, &GalaxySearchBarState::queryEdited, &bar, &GalaxySearchBarState::setQuery);
        QObject::connect(&bar, &GalaxySearchBarState::filterEdited, &bar, [this](const DocumentFilter &filter) {
            // Recorded and then written back, so that the next choice starts from this filter.
            filterEdits.append(filter);
            bar.setFilter(filter);
        });
    }
};

TEST(DodorMapSearchBar, QueryChangesAreReportedOnceFromAppearanceOnAndOnEverySubmit)
{
    BoundSearchBar host;
    GalaxySearchBarState &bar = host.bar;
    // Two changes before the bar appears; neither may be reported, since a value restored by the
    // host is not something the user typed.
    bar.setQuery(u"left from before"_s);
    bar.setQuery(QString());
    bar.appear();
    EXPECT_EQ(host.queryChanges.count(), 0) << "the value at appearance does not count";
    EXPECT_EQ(bar.trailingControl(), QString());

    bar.edit(u"r"_s);
    // The edit travels out to the host and comes back through setQuery, and this round trip counts
    // as one change, not two.
    EXPECT_EQ(host.queryChanges.count(), 1);
    EXPECT_EQ(bar.trailingControl(), GalaxySearchBarState::clearControl);

    bar.submit();
    bar.submit();
    // The sum is 1 for the edit and 2 for the submits. A submit reports even when the text is the
    // same, so the user can repeat a search.
    EXPECT_EQ(host.queryChanges.count(), 3) << "Return asks again with an unchanged query";

    // The host empties the query after a clear request: the bound value changed, so that counts too.
    bar.requestClear();
    EXPECT_EQ(host.clears.count(), 1);
    EXPECT_EQ(bar.query(), u"r"_s) << "the bar never clears the query itself";
    // The host's part of clearing. Whatever sets the bound value after appearance is reported, so
    // the count goes from 3 to 4.
    bar.setQuery(QString());
    EXPECT_EQ(host.queryChanges.count(), 4);

    bar.setResultCount(7);
    // The number of results is display data only and must not start another search.
    EXPECT_EQ(host.queryChanges.count(), 4);
    EXPECT_EQ(bar.trailingControl(), QString());
}

TEST(DodorMapSearchBar, ARunningSearchShowsTheSpinnerInsteadOfTheClearButton)
{
    const struct
    {
        QString query;
        bool searching;
        QString control;
    } cases[] = {
        {QString(), false, QString()},
        {u"roof"_s, false, GalaxySearchBarState::clearControl},
        {u"roof"_s, true, GalaxySearchBarState::spinnerControl},
        {QString(), true, GalaxySearchBarState::spinnerControl},
    };
    // The running search decides first: both searching rows give the spinner, with and without
    // text. Only when nothing runs does the text decide between the clear button and no control.
    for (const auto &c : cases) {
        GalaxySearchBarState bar;
        bar.setQuery(c.query);
        bar.setIsSearching(c.searching);
        EXPECT_EQ(bar.trailingControl(), c.control) << c.query.toStdString() << c.searching;
    }
}

TEST(DodorMapSearchBar, TheFilterMenuWritesOnlyTheFilterAndShowsWhetherOneIsSet)
{
    BoundSearchBar host;
    GalaxySearchBarState &bar = host.bar;
    bar.appear();
    EXPECT_EQ(bar.filterSymbol(), u"line.3.horizontal.decrease.circle"_s);
    EXPECT_FALSE(bar.filterActive());

    QStringList sourceRows;
    // Label and symbol are joined with a slash, so the first row ends in one: the choice for all
    // records has no symbol.
    for (const QVariant &row : GalaxySearchBarState::sourceTypeChoices())
        sourceRows.append(row.toMap().value(u"label"_s).toString() + u'/' + row.toMap().value(u"symbol"_s).toString());
    EXPECT_EQ(sourceRows, (QStringList{u"All records/"_s, u"Voice/waveform"_s, u"Text/keyboard"_s,
                                       u"Shared/square.and.arrow.up"_s, u"Tuvo/sparkles"_s, u"Meeting/video.fill"_s,
                                       u"Claude/bubble.left.and.text.bubble.right"_s}));
    QStringList windowRows;
    for (const QVariant &row : GalaxySearchBarState::windowChoices())
        windowRows.append(row.toMap().value(u"label"_s).toString());
    EXPECT_EQ(windowRows, (QStringList{u"Any time"_s, u"Week"_s, u"Month"_s, u"Quarter"_s, u"Year"_s}));

    bar.chooseWindow(u"quarter"_s);
    // Choosing a window leaves the source type unset, and the same edit, once written back, drives
    // the active state, the filled symbol and the key checked next.
    EXPECT_EQ(host.filterEdits.last(), (DocumentFilter{std::nullopt, TimeWindow::quarter}));
    EXPECT_TRUE(bar.filterActive());
    EXPECT_EQ(bar.filterSymbol(), u"line.3.horizontal.decrease.circle.fill"_s);
    EXPECT_EQ(bar.windowKey(), u"quarter"_s);
    EXPECT_EQ(bar.sourceTypeKey(), QString());

    // The bar makes the new filter from the one it currently holds, so the quarter is kept only
    // because the host has written it back.
    bar.chooseSourceType(u"meeting"_s);
    EXPECT_EQ(host.filterEdits.last(), (DocumentFilter{EntrySourceType::meeting, TimeWindow::quarter}))
        << "choosing a type keeps the window";
    // The empty key is the choice for all records. It removes the type and leaves the window as it
    // was.
    bar.chooseSourceType(QString());
    EXPECT_EQ(host.filterEdits.last(), (DocumentFilter{std::nullopt, TimeWindow::quarter}));

    bar.clearFilters();
    // Clearing is one edit to an empty filter, which resets type and window together.
    EXPECT_EQ(host.filterEdits.last(), DocumentFilter{});
    EXPECT_FALSE(bar.filterActive());
    EXPECT_EQ(bar.filterSymbol(), u"line.3.horizontal.decrease.circle"_s);
    EXPECT_EQ(bar.windowKey(), QString());
    EXPECT_EQ(host.queryChanges.count(), 0) << "filter changes never ask for a query change";
}

// Without a project the entry's projectId stays unset, which is how the result list comes to show
// the note as unfiled.
JournalEntry panelFoundNote(const QString &id, std::optional<QString> project, const QString &title,
                            EntrySourceType source)
{
    JournalEntry entry;
    entry.id = QUuid(id);
    if (project)
        entry.projectId = QUuid(*project);
    entry.title = title;
    entry.rawContent = title;
    entry.sourceType = source;
    entry.timestamp = QDateTime(QDate(2026, 1, 2), QTime(8, 0), Qt::UTC);
    return entry;
}

TEST(DodorMapSearchResults, CountLineRowsAndChoosingARow)
{
    DodorMapModelFixture f;
    f.loadAll();
    DodorMapSearchResultsState results;
    // The state reads through this pointer from now on, and the lines checked below follow the
    // model without being set again.
    results.setModel(f.model.get());
    // No query has been entered yet, and this is the same text as for a search without matches.
    EXPECT_EQ(results.countLine(), u"No matches"_s);

    const QString inP1 = dodorId('8', 1);
    const QString unfiled = dodorId('8', 3);
    f.search.answer = QList<JournalEntry>{
        panelFoundNote(inP1, f.ids.p1, u"Roof quote"_s, EntrySourceType::claude),
        panelFoundNote(unfiled, std::nullopt, u"Roof loose"_s, EntrySourceType::voice)};
    f.model->setSearchQuery(u"roof"_s);
    f.model->searchQueryChanged();
    // Already shown during the pause, before any request has gone out, as long as there are no
    // matches to count.
    EXPECT_EQ(results.countLine(), u"Searching…"_s);
    EXPECT_FALSE(results.showsList());
    // The stubbed answer arrives as soon as the pause has run out, so the rows can be read right
    // after this.
    f.clock.advance(DodorMapViewModel::searchDebounce);
    EXPECT_EQ(results.countLine(), u"2 matching records"_s);
    ASSERT_EQ(results.rows().size(), 2);
    QStringList shown;
    for (const QVariant &row : results.rows()) {
        const QVariantMap map = row.toMap();
        shown.append(map.value(u"label"_s).toString() + u'|' + map.value(u"symbol"_s).toString() + u'|' +
                     map.value(u"projectName"_s).toString());
    }
    // The names come from the network's own nodes. A hit without a project takes the label of the
    // unfiled group instead of staying blank.
    const QString p1Name = f.model->node(f.ids.p1)->label;
    EXPECT_EQ(shown, (QStringList{u"Roof quote|bubble.left.and.text.bubble.right|"_s + p1Name,
                                  u"Roof loose|waveform|"_s + f.model->node(u"unfiled"_s)->label}));

    // Matches replace "Searching…" while a newer request runs.
    f.model->setSearchQuery(u"roofs"_s);
    f.model->searchQueryChanged();
    EXPECT_TRUE(f.model->isSearching());
    // The new query may have left no local matches. The count is expected only if some are there,
    // and then it has priority over the running search.
    if (!f.model->searchResults().isEmpty())
        EXPECT_EQ(results.countLine(), DodorMapSearchResultsState::countText(f.model->searchResults().size()));
    f.clock.advance(DodorMapViewModel::searchDebounce);

    // A value the model would not send, so that both a key and an empty request would show as a
    // change.
    std::optional<QString> focusRequest = u"none yet"_s;
    f.model->onFocusRequest = [&](std::optional<QString> key) { focusRequest = key; };
    // Choosing a row centres the map on the note, and that in turn ends the search. The line falls
    // back to its starting text because the matches went with the query.
    results.choose(inP1);
    EXPECT_EQ(f.model->centerId(), inP1);
    EXPECT_TRUE(f.model->searchQuery().isEmpty()) << "the query goes, and with it the panel";
    EXPECT_EQ(focusRequest, u"none yet"_s) << "a note tells the host nothing";
    EXPECT_EQ(results.countLine(), u"No matches"_s);
}

TEST(DodorMapSearchResults, SymbolsAndCountsByTable)
{
    const struct
    {
        std::optional<QString> source;
        // Names are compared exactly, so "Voice" with a capital gets the same fallback symbol as
        // an unknown source or none.
        const char *symbol;
    } symbols[] = {{u"voice"_s, "waveform"}, {u"text"_s, "keyboard"}, {u"share"_s, "square.and.arrow.up"},
                   {u"ixa"_s, "sparkles"}, {u"meeting"_s, "video.fill"}, {u"claude"_s, "bubble.left.and.text.bubble.right"},
                   {u"fax"_s, "doc.text"}, {u"Voice"_s, "doc.text"}, {std::nullopt, "doc.text"}};
    for (const auto &c : symbols)
        EXPECT_EQ(DodorMapSearchResultsState::symbolFor(c.source), QString::fromLatin1(c.symbol)) << c.symbol;
    EXPECT_EQ(DodorMapSearchResultsState::countText(1), u"1 matching record"_s);
    EXPECT_EQ(DodorMapSearchResultsState::countText(40), u"40 matching records"_s);

    // Without a model the line falls back to the text for no matches, and choosing a row has no
    // effect. The last call passes if it simply returns.
    DodorMapSearchResultsState without;
    EXPECT_EQ(without.countLine(), u"No matches"_s);
    without.choose(u"anything"_s);
}

TEST(DodorMapSelectionBar, CountAndStatus)
{
    GalaxySelectionBarState bar;
    bar.setCount(12);
    EXPECT_EQ(bar.countText(), u"12 selected"_s);
    // The status has no flag of its own: it shows while the message has text, and an empty message
    // hides it again.
    EXPECT_FALSE(bar.showsStatus());
    bar.setStatusMessage(u"Copied 12 notes."_s);
    EXPECT_TRUE(bar.showsStatus());
    bar.setStatusMessage(QString());
    EXPECT_FALSE(bar.showsStatus());
}

TEST(DodorMapTrail, OnlyTheLastOfThreeStopsIsStressed)
{
    ConstellationTrailState trail;
    QVariantList stops;
    // Each stop carries an id and a label. The trail adds the mark for the last stop itself, from
    // the position in the list.
    for (const char *label : {"Roof repairs", "Quotes", "Roofer quote"})
        stops.append(QVariantMap{{u"id"_s, QString::fromLatin1(label).toLower()}, {u"label"_s, QString::fromLatin1(label)}});
    trail.setStops(stops);
    QStringList rows;
    // A star is added to rows marked as last, so one comparison covers the order, the labels and
    // the mark on every row.
    for (const QVariant &row : trail.rows())
        rows.append(row.toMap().value(u"label"_s).toString() + (row.toMap().value(u"isLast"_s).toBool() ? u"*"_s : QString()));
    EXPECT_EQ(rows, (QStringList{u"Roof repairs"_s, u"Quotes"_s, u"Roofer quote*"_s}));

    // The mark has to move when the list gets shorter: a single stop is both first and last.
    trail.setStops(stops.mid(0, 1));
    ASSERT_EQ(trail.rows().size(), 1);
    EXPECT_TRUE(trail.rows().first().toMap().value(u"isLast"_s).toBool());
}

TEST(DodorMapOrganizationMenu, SectionsFollowTheProjectsAndTheCentre)
{
    const QList<DodorMapOrganizationProject> two{{u"p1"_s, u"Garden"_s}, {u"p2"_s, u"Roof"_s}};
    const struct
    {
        const char *name;
        QList<DodorMapOrganizationProject> projects;
        std::optional<QString> current;
        int unfiled;
        QString header;
        // Label of the direct entry for the centred project. Empty means that the entry is not
        // shown.
        QString direct;
        QString submenu;
        // Names expected in the submenu: all projects except the centred one, in the order given.
        QStringList others;
        // Follows the project list as a whole, not the submenu's content. With only the current
        // project the submenu is empty but enabled; with no projects at all it is disabled.
        bool submenuEnabled;
    } cases[] = {
        {"no unfiled records", two, std::nullopt, 0, u"Projects · 0 unfiled records"_s, QString(),
         u"Organize project categories"_s, {u"Garden"_s, u"Roof"_s}, true},
        {"no centre", two, std::nullopt, 4, u"Projects · 4 unfiled records"_s, QString(),
         u"Organize project categories"_s, {u"Garden"_s, u"Roof"_s}, true},
        {"centre in the list", two, u"p2"_s, 4, u"Projects · 4 unfiled records"_s, u"Organize categories in Roof"_s,
         u"Organize another project"_s, {u"Garden"_s}, true},
        {"centre not listed", two, u"p9"_s, 1, u"Projects · 1 unfiled records"_s, QString(),
         u"Organize another project"_s, {u"Garden"_s, u"Roof"_s}, true},
        {"only the current project", {{u"p1"_s, u"Garden"_s}}, u"p1"_s, 2, u"Projects · 2 unfiled records"_s,
         u"Organize categories in Garden"_s, u"Organize another project"_s, {}, true},
        {"no projects", {}, std::nullopt, 3, u"Projects · 3 unfiled records"_s, QString(),
         u"Organize project categories"_s, {}, false},
    };
    // A centre that is not in the list, like p9, gets no direct entry and removes nothing from the
    // submenu, yet the title still speaks of another project because a centre is set.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DodorMapOrganizationMenuState menu;
        menu.setProjects(c.projects);
        menu.setCurrentProjectId(c.current);
        menu.setUnfiledCount(c.unfiled);
        EXPECT_EQ(menu.projectsHeader(), c.header);
        // The flag and the label must agree, so that the menu never shows a direct entry without
        // text.
        EXPECT_EQ(menu.showsCurrentProject(), !c.direct.isEmpty());
        EXPECT_EQ(menu.currentProjectLabel(), c.direct);
        EXPECT_EQ(menu.submenuTitle(), c.submenu);
        QStringList others;
        for (const DodorMapOrganizationProject &project : menu.otherProjects())
            others.append(project.name);
        EXPECT_EQ(others, c.others);
        EXPECT_EQ(menu.submenuEnabled(), c.submenuEnabled);
        EXPECT_EQ(menu.labelText(), u"Organize"_s);
    }

    DodorMapOrganizationMenuState busy;
    busy.setIsBusy(true);
    EXPECT_EQ(busy.labelText(), u"Organizing…"_s);
}

TEST(DodorMapOrganizationMenu, ProjectsOfTheNetworkInTheLocalesOrderWithNumbersByValue)
{
    DodorMapGraph graph;
    // Leaves the kind at its default, which is what makes these nodes count as projects.
    const auto project = [](const char *id, const char *label) {
        DodorMapNode node;
        node.id = QString::fromLatin1(id);
        node.label = QString::fromUtf8(label);
        return node;
    };
    DodorMapNode theme = project("t1", "A theme comes first by name");
    // Becomes a theme of p1 after the helper made it. Its label would sort among the first, so it
    // would be easy to see if themes were not left out.
    theme.kind = DodorMapNode::Kind::theme(u"p1"_s);
    // Given out of order on purpose. By plain character codes "Plan 10" would come before "plan 2"
    // and "Äpfel" after "zebra"; the expected order ignores case, takes 2 as less than 10 and
    // places Ä with A.
    graph.nodes = {project("p1", "Plan 10"), theme, project("p2", "zebra"), project("p3", "plan 2"),
                   project("p4", "Äpfel"), project("p5", "Apfel 9")};
    QStringList names;
    for (const DodorMapOrganizationProject &each : DodorMapOrganizationProject::ofGraph(graph))
        names.append(each.id + u':' + each.name);
    // "Äpfel" comes before "Apfel 9" because the letters are compared first without their accents,
    // and the shorter name then leads.
    EXPECT_EQ(names, (QStringList{u"p4:Äpfel"_s, u"p5:Apfel 9"_s, u"p3:plan 2"_s, u"p1:Plan 10"_s, u"p2:zebra"_s}));
}

} // namespace dodor_map_panels
} // namespace quorvel::test
