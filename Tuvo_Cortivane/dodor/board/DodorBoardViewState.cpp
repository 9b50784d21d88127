/*
 * Turns the state of a BoardViewModel into the strings, flags and row objects the page binds to,
 * and passes the page's actions back to it. Each `changed` of the model first brings the rows up
 * to date and is then sent on, so the page reads matching values. The model is replaced whenever
 * the signed-in user changes, which is why the accessors go through m_vm each time. Actions that
 * load start coroutines and return without waiting; their results come back through the same
 * signal. appear() starts the first load and the launch switches.
 */
#include "DodorBoardViewState.h"

#include "BoardEntrySheetState.h"
#include "BoardSidebarRows.h"
#include "BoardViewModel.h"
#include "DodorMapViewModel.h"
#include "DodorMapViewState.h"
#include "Palette.h"

#include "boards/BoardService.h"
#include "dodormap/DodorMapService.h"
#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"

#include <QtCore/QCoreApplication>
#include <QtQml/QQmlEngine>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

// The launch switches wait this long so the first home load can land.
constexpr Clock::Duration boardLaunchSwitchDelay = 8s;

// The singular is for exactly 1: "1 note", but "0 notes" and "2 notes".
QString boardCountedNoun(qint64 count, const QString &one, const QString &many)
{
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

} // namespace

DodorBoardViewState::DodorBoardViewState(QObject *parent)
    : DodorBoardViewState(Collaborators{SupabaseService::shared(), BoardService::shared(), QCoreApplication::arguments(),
                                        &DodorMapService::shared(), &BoardViewModel::KeptLoads::shared()},
                          parent)
{
}

// m_mapLinks refers to the caller's map service or, when none is given, to the one held in
// m_ownMapLinks. Members are initialised in the order of their declaration, so the owning pointer
// must stay declared before the reference.
DodorBoardViewState::DodorBoardViewState(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_gateway(collaborators.gateway)
    , m_boards(collaborators.boards)
    , m_ownMapLinks(collaborators.mapLinks ? nullptr : std::make_unique<DodorMapService>(collaborators.gateway))
    , m_mapLinks(collaborators.mapLinks ? *collaborators.mapLinks : *m_ownMapLinks)
    , m_arguments(std::move(collaborators.arguments))
    , m_kept(collaborators.kept)
{
    makeModel();
    // Another account must not see this one's boards, nor receive its replies.
    connect(&m_gateway, &SupabaseService::currentUserIdChanged, this, [this] {
        makeModel();
        // A page that is not shown loads nothing here; its next appear() does.
        if (m_shown)
            fireAndForget(m_vm->loadHome(false), u"MacBoardVM"_s);
    });
}

DodorBoardViewState::~DodorBoardViewState() = default;

// The two functions capture the store's pointer and not this object, so they do not depend on its
// lifetime; the store must outlive the map. Without a store both stay empty.
DodorMapViewState *DodorBoardViewState::makeMap(QObject *owner)
{
    BoardViewModel::KeptLoads *kept = m_kept;
    std::function<std::optional<HomeBoard>(QUuid)> keptHome;
    std::function<void(QUuid, const HomeBoard &)> keepHome;
    if (kept) {
        keptHome = [kept](QUuid user) -> std::optional<HomeBoard> {
            const std::optional<BoardViewModel::KeptBoards> found = kept->find(user, BoardViewModel::keptScope);
            return found ? found->home : std::nullopt;
        };
        keepHome = [kept](QUuid user, const HomeBoard &home) {
            // The record holds areas and boards as well, so it is read first and only its home
            // board replaced. Storing a fresh record would drop the other two.
            BoardViewModel::KeptBoards boards = kept->find(user, BoardViewModel::keptScope).value_or(BoardViewModel::KeptBoards());
            boards.home = home;
            kept->keep(user, BoardViewModel::keptScope, std::move(boards));
        };
    }
    auto *map = DodorMapViewState::followingDesktop(
        DodorMapViewModel::createOver(m_gateway, m_boards, m_mapLinks, std::move(keptHome), std::move(keepHome)), owner);
    // The owner decides when it goes, never the script's garbage collector.
    QQmlEngine::setObjectOwnership(map, QQmlEngine::CppOwnership);
    return map;
}

void DodorBoardViewState::makeModel()
{
    // Deleted later, not at once, because the old model may still be on the call stack. Its
    // suspended loads hold QPointers and stop once it is gone.
    if (m_vm)
        m_vm->deleteLater();
    // Forces a full rebuild, even if the new model's home board and areas equal the former ones.
    m_rowsBuilt = false;
    m_vm = new BoardViewModel(m_gateway, m_boards, this);
    // Runs before the connection below, so its announcement is not heard here; the explicit
    // rebuild and signals at the end cover the restored state.
    m_vm->keepLoadsIn(m_kept);
    connect(m_vm, &BoardViewModel::changed, this, [this] {
        rebuildRows();
        Q_EMIT changed();
    });
    rebuildRows();
    Q_EMIT vmChanged();
    Q_EMIT changed();
}

BoardViewModel *DodorBoardViewState::vm() const
{
    return m_vm;
}

QObject *DodorBoardViewState::vmObject() const
{
    return m_vm;
}

// Compares the model with what the rows were last built from. An unchanged home board and areas
// lead to a selection update at most; otherwise all rows are made anew.
void DodorBoardViewState::rebuildRows()
{
    const std::optional<HomeBoard> &home = m_vm->homeBoard();
    const std::optional<BoardScope> &selection = m_vm->selection();
    if (m_rowsBuilt && m_builtHome == home && m_builtAreas == m_vm->areas()) {
        // A new selection marks other rows; making them all again would make every delegate again.
        if (m_builtSelection != selection) {
            m_builtSelection = selection;
            for (QObject *row : std::as_const(m_areaRows)) {
                auto *area = static_cast<AreaRowState *>(row);
                area->setSelected(selection == BoardScope::area(area->areaId()));
            }
            for (QObject *row : std::as_const(m_projectRows)) {
                auto *project = static_cast<ProjectRowState *>(row);
                // The row gives an empty text for the unfiled card, while its scope has no id at
                // all. Comparing with the empty text would not match that selection.
                const std::optional<QString> id =
                    project->isUnfiled() ? std::nullopt : std::optional(project->projectIdText());
                project->setSelected(selection == BoardScope::project(id));
            }
        }
        return;
    }
    // Recorded before the early return for a missing home board, so repeated announcements without
    // one do not repeat the clearing.
    m_rowsBuilt = true;
    m_builtHome = home;
    m_builtAreas = m_vm->areas();
    m_builtSelection = selection;
    // The views may still hold the old rows until they see the new lists.
    for (QObject *row : std::as_const(m_areaRows))
        row->deleteLater();
    m_areaRows.clear();
    for (QObject *row : std::as_const(m_projectRows))
        row->deleteLater();
    m_projectRows.clear();
    if (m_totals)
        m_totals->deleteLater();
    m_totals = nullptr;
    // Area rows wait for the home board too: areas alone leave all lists empty.
    if (!home)
        return;
    m_totals = new MacTotalsBarState(home->totals, this);
    if (const std::optional<ThemeAreaBoard> &areas = m_vm->areas()) {
        for (const ThemeArea &area : areas->areas)
            m_areaRows.append(new AreaRowState(area, selection == BoardScope::area(area.id), this));
    }
    // One reading of the clock serves all project rows, so their ages agree.
    const QDateTime now = m_gateway.clock().now();
    for (const HomeBoardProject &card : home->projectsWithUnfiled())
        m_projectRows.append(new ProjectRowState(card, selection == BoardScope::project(card.projectId), now, {}, this));
}

// The order of the checks matters: a home board at hand stays listed during a reload and after a
// failed one, so "loading" and "error" appear only without one.
QString DodorBoardViewState::sidebarState() const
{
    if (m_vm->homeBoard())
        return u"list"_s;
    if (m_vm->isLoadingHome())
        return u"loading"_s;
    if (m_vm->homeError())
        return u"error"_s;
    return u"empty"_s;
}

QString DodorBoardViewState::homeError() const
{
    return m_vm->homeError().value_or(QString());
}

// The error to show beside a list that is still there. Without a home board this is empty, and
// sidebarState carries the failure.
QString DodorBoardViewState::homeRefreshError() const
{
    return m_vm->homeBoard() ? homeError() : QString();
}

// Filled only while the lens shows entries from an earlier load; with nothing to show, detailState
// reports the error itself.
QString DodorBoardViewState::boardRefreshError() const
{
    return detailState() == u"lens"_s ? boardError() : QString();
}

// With 3 of 12 themes left over this reads "3 of 12 themes aren't grouped yet". It is empty before
// the areas are loaded, without any area, or when nothing is left over.
QString DodorBoardViewState::ungroupedLine() const
{
    const std::optional<ThemeAreaBoard> &areas = m_vm->areas();
    if (!areas || areas->areas.isEmpty() || areas->ungroupedThemeCount < 1)
        return {};
    return QString::number(areas->ungroupedThemeCount) + u" of "_s + QString::number(areas->themeCount)
         + u" themes aren't grouped yet"_s;
}

QString DodorBoardViewState::lens() const
{
    return toString(m_vm->lens());
}

// Text that names no lens is ignored, and the stored one stays.
void DodorBoardViewState::setLens(const QString &lens)
{
    if (const std::optional<MacBoardLens> parsed = parseMacBoardLens(lens))
        m_vm->setLens(*parsed);
}

// The enumerator's own number, so reordering MacBoardLens changes what this returns.
int DodorBoardViewState::lensIndex() const
{
    return int(m_vm->lens());
}

QString DodorBoardViewState::lensSymbol() const
{
    switch (m_vm->lens()) {
    case MacBoardLens::galaxy:
        return u"point.3.connected.trianglepath.dotted"_s;
    case MacBoardLens::tree:
        return u"list.bullet.indent"_s;
    case MacBoardLens::focus:
        return u"circle.hexagongrid"_s;
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets compilers
    // warn when a new lens has no symbol.
    return {};
}

// The galaxy lens shows the map whatever the board's state. For the others, a board with entries
// outranks a failed reload, and a loading board hides behind "loading" only when no earlier copy
// is at hand. An empty board without an error ends at "message".
QString DodorBoardViewState::detailState() const
{
    if (m_vm->lens() == MacBoardLens::galaxy)
        return u"map"_s;
    const std::optional<ProjectBoard> &board = m_vm->board();
    if (m_vm->isLoadingBoard() && !board)
        return u"loading"_s;
    if (board && !board->isEmpty())
        return u"lens"_s;
    if (m_vm->boardError())
        return u"error"_s;
    return u"message"_s;
}

QString DodorBoardViewState::detailMessage() const
{
    return m_vm->selection() ? u"Nothing in here yet"_s : u"Pick a project or area on the left"_s;
}

QString DodorBoardViewState::boardError() const
{
    return m_vm->boardError().value_or(QString());
}

// Hands out a copy in a QVariant; without a board the variant is invalid, not an empty board.
QVariant DodorBoardViewState::board() const
{
    if (const std::optional<ProjectBoard> &board = m_vm->board())
        return QVariant::fromValue(*board);
    return {};
}

QColor DodorBoardViewState::tint() const
{
    return Palette::toQColor(m_vm->selectionTint());
}

QString DodorBoardViewState::headerTitle() const
{
    return m_vm->selectionTitle();
}

// An area takes its numbers from the area list, so they show before its board has loaded, as in "1
// note · 3 projects". Otherwise the open board is counted, and without one the line is empty.
QString DodorBoardViewState::headerCounts() const
{
    if (const std::optional<ThemeArea> area = m_vm->selectedArea())
        return boardCountedNoun(area->entryCount, u"note"_s, u"notes"_s) + u" · "_s
             + boardCountedNoun(area->projectCount, u"project"_s, u"projects"_s);
    if (const std::optional<ProjectBoard> &board = m_vm->board())
        return boardCountedNoun(board->entries.size(), u"note"_s, u"notes"_s) + u" · "_s
             + boardCountedNoun(board->themes.size(), u"theme"_s, u"themes"_s);
    return {};
}

bool DodorBoardViewState::showsFileThese() const
{
    return m_vm->selection() && m_vm->selection()->isUnfiled();
}

bool DodorBoardViewState::showsReorganise() const
{
    return m_vm->selection() && m_vm->selection()->isProject();
}

// Matches the check with which the model turns away a second regeneration.
bool DodorBoardViewState::actionsEnabled() const
{
    return !m_vm->isGenerating();
}

void DodorBoardViewState::setTriaging(bool triaging)
{
    m_isTriaging = triaging;
    Q_EMIT isTriagingChanged();
}

bool DodorBoardViewState::showsEntrySheet() const
{
    return m_vm->presentedEntry().has_value();
}

QString DodorBoardViewState::presentedEntryId() const
{
    if (const std::optional<JournalEntry> &entry = m_vm->presentedEntry())
        return entry->id.toString(QUuid::WithoutBraces);
    return {};
}

bool DodorBoardViewState::showsAlert() const
{
    return m_vm->statusMessage().has_value();
}

QString DodorBoardViewState::statusMessage() const
{
    return m_vm->statusMessage().value_or(QString());
}

// The unforced load does nothing more if one is already running, so appearing repeatedly does not
// stack requests.
void DodorBoardViewState::appear()
{
    m_shown = true;
    fireAndForget(m_vm->loadHome(false), u"MacBoardVM"_s);
    startLaunchSwitches();
}

// With m_shown off, a change of account still replaces the model but starts no load.
void DodorBoardViewState::disappear()
{
    m_shown = false;
    m_focusProjectTimer.reset();
    m_focusAreaTimer.reset();
}

// Takes the first occurrence of the name. In a list of three, a name at index 1 gives the argument
// at index 2; a name at index 2 has nothing after it and gives none.
std::optional<QString> DodorBoardViewState::argumentAfter(QStringView name) const
{
    const qsizetype at = m_arguments.indexOf(name.toString());
    if (at < 0 || at + 1 >= m_arguments.size())
        return std::nullopt;
    return m_arguments.at(at + 1);
}

void DodorBoardViewState::startLaunchSwitches()
{
    if (const std::optional<QString> value = argumentAfter(focusProjectSwitch)) {
        m_focusProjectTimer = m_gateway.clock().singleShot(boardLaunchSwitchDelay, [this, project = *value] {
            focusProjectNow(project);
        });
    }
    if (const std::optional<QString> value = argumentAfter(focusAreaSwitch)) {
        // Lowered here because focusAreaNow compares with lowered area names and does not lower
        // its own argument.
        m_focusAreaTimer = m_gateway.clock().singleShot(boardLaunchSwitchDelay, [this, area = value->toLower()] {
            focusAreaNow(area);
        });
    }
    // Needs no loaded board, so it does not wait for the delay.
    if (m_arguments.contains(QStringView(openTriageSwitch).toString()))
        setTriaging(true);
}

// The word "unfiled" becomes a scope without an id. Other text is taken as an id, and loadBoard
// logs and drops it if it is no UUID.
void DodorBoardViewState::focusProjectNow(const QString &value)
{
    m_vm->setSelection(BoardScope::project(value == u"unfiled"_s ? std::nullopt : std::optional<QString>(value)));
}

void DodorBoardViewState::focusAreaNow(const QString &loweredValue)
{
    if (const std::optional<ThemeAreaBoard> &areas = m_vm->areas()) {
        for (const ThemeArea &area : areas->areas) {
            // A part of the name is enough and the first area in list order wins: "work" picks
            // "Homework" if that stands before "Work".
            if (area.name.toLower().contains(loweredValue)) {
                m_vm->setSelection(BoardScope::area(area.id));
                return;
            }
        }
    }
    Logger(QString()).warning(u"⚠️", u"--focus-area: no area matching \""_s + loweredValue + u'"');
}

void DodorBoardViewState::selectArea(const QString &areaId)
{
    m_vm->setSelection(BoardScope::area(areaId));
}

// An empty id selects the unfiled board, the counterpart of the empty projectId its row gives.
void DodorBoardViewState::selectProject(const QString &projectId)
{
    m_vm->setSelection(BoardScope::project(projectId.isEmpty() ? std::nullopt : std::optional<QString>(projectId)));
}

// Forced, so it goes out even while another home load runs; the older one's replies are then
// ignored.
void DodorBoardViewState::retryHome()
{
    fireAndForget(m_vm->loadHome(true), u"MacBoardVM"_s);
}

void DodorBoardViewState::retryBoard()
{
    if (const std::optional<BoardScope> selection = m_vm->selection())
        fireAndForget(m_vm->loadBoard(*selection, true), u"MacBoardVM"_s);
}

void DodorBoardViewState::reorganiseThemes()
{
    fireAndForget(m_vm->regenerateThemesForSelection(), u"MacBoardVM"_s);
}

void DodorBoardViewState::regroupAreas()
{
    fireAndForget(m_vm->regenerateAreas(), u"MacBoardVM"_s);
}

void DodorBoardViewState::refresh()
{
    fireAndForget(refreshAll(), u"MacBoardVM"_s);
}

QCoro::Task<> DodorBoardViewState::refreshAll()
{
    // After the waits only this pointer is used, not m_vm, which may belong to another account by
    // then. It turns null when the model is deleted, also together with this object.
    QPointer<BoardViewModel> vm = m_vm;
    co_await vm->loadHome(true);
    if (!vm)
        co_return;
    // Read after the home load, because a first load may have chosen the selection.
    if (const std::optional<BoardScope> selection = vm->selection())
        co_await vm->loadBoard(*selection, true);
}

// Looks the id up in the open board; an id that is not on it, or no board, does nothing.
void DodorBoardViewState::openBoardEntry(const QString &entryId)
{
    if (const std::optional<ProjectBoard> &board = m_vm->board()) {
        for (const BoardEntry &entry : board->entries) {
            if (entry.id == entryId) {
                m_vm->openEntry(entry);
                return;
            }
        }
    }
}

void DodorBoardViewState::closeEntrySheet()
{
    m_vm->setPresentedEntry(std::nullopt);
}

void DodorBoardViewState::dismissAlert()
{
    // Without a message there is nothing to clear, and the check spares listeners a needless
    // `changed`.
    if (m_vm->statusMessage())
        m_vm->setStatusMessage(std::nullopt);
}

// Does nothing without a sheet or a presented note, so it can be called before the note has
// arrived.
void DodorBoardViewState::prepareEntrySheet(BoardEntrySheetState *sheet) const
{
    if (sheet && m_vm->presentedEntry())
        sheet->present(m_gateway, *m_vm->presentedEntry());
}

} // namespace quorvel
