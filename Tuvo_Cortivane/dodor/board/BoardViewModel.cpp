/*
 * Holds the board page's state and fills it from coroutines that ask the board service for the
 * home board, the areas and the open board. A selection first shows the kept copy of its board and
 * then starts loadBoard; the first complete loadHome picks a selection itself when there is none.
 * Both loads take a ticket before they wait, and afterwards touch shared state only while that
 * ticket is the latest and the model still exists. Good replies also go to the per-account store,
 * from which keepLoadsIn restores them.
 */
#include "BoardViewModel.h"

#include "boards/BoardService.h"
#include "gateway/SupabaseService.h"
#include "preferences/Preferences.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/UuidText.h"

#include <QtCore/QPointer>

#include <utility>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const Logger &boardModelLog()
{
    static const Logger log(u"MacBoardVM"_s);
    return log;
}

} // namespace

BoardViewModel::BoardViewModel(SupabaseService &gateway, BoardService &boards, QObject *parent)
    : QObject(parent)
    , m_gateway(gateway)
    , m_boards(boards)
{
}

BoardViewModel::~BoardViewModel() = default;

Preferences &BoardViewModel::preferences() const
{
    return m_gateway.standardPreferences();
}

std::optional<QUuid> BoardViewModel::signedInUser() const
{
    return m_gateway.currentUserId();
}

void BoardViewModel::setPresentedEntry(std::optional<JournalEntry> entry)
{
    m_presentedEntry = std::move(entry);
    announce();
}

void BoardViewModel::setStatusMessage(std::optional<QString> message)
{
    m_statusMessage = std::move(message);
    announce();
}

QString BoardViewModel::storedLens() const
{
    return preferences().stringValue(lensKey).value_or(u"galaxy"_s);
}

MacBoardLens BoardViewModel::lens() const
{
    return parseMacBoardLens(storedLens()).value_or(MacBoardLens::galaxy);
}

void BoardViewModel::setLens(MacBoardLens lens)
{
    preferences().setString(lensKey, toString(lens));
    announce();
}

BoardViewModel::HeldAnnouncements::HeldAnnouncements(BoardViewModel &model)
    : model(model)
{
    ++model.m_announcementsHeld;
}

// Holds can nest: with two open the count goes 2, 1, 0, and one signal leaves at 0 if anything was
// announced meanwhile. The pending flag is cleared before the signal, so a listener that opens a
// hold of its own starts from a cleared flag.
BoardViewModel::HeldAnnouncements::~HeldAnnouncements()
{
    if (--model.m_announcementsHeld == 0 && std::exchange(model.m_announcementPending, false))
        Q_EMIT model.changed();
}

void BoardViewModel::setSelection(std::optional<BoardScope> scope)
{
    const HeldAnnouncements held(*this);
    // Copied before the move below overwrites it; runSelectionSteps needs the old value to tell a
    // new scope from an equal one.
    const std::optional<BoardScope> previous = m_selection;
    m_selection = std::move(scope);
    announce();
    runSelectionSteps(previous);
}

void BoardViewModel::runSelectionSteps(const std::optional<BoardScope> &previous)
{
    // Clearing the selection ends here as well: no load starts, and the focus and the last board
    // stay as they are.
    if (m_selection == previous || !m_selection)
        return;
    m_focusedEntryId.reset();
    m_focusHistory.clear();
    // The board as it was last read shows while it loads, and stays when that load fails.
    const auto kept = m_keptBoards.constFind(keptKey(*m_selection));
    if (kept != m_keptBoards.cend())
        m_board = *kept;
    else
        m_board.reset();
    announce();
    // A QCoro task runs at once up to its first suspension, so the announcement at the start of
    // loadBoard still falls inside the hold of setSelection.
    fireAndForget(loadBoard(*m_selection, false), u"MacBoardVM"_s);
}

void BoardViewModel::keepLoadsIn(KeptLoads *kept)
{
    m_kept = kept;
    const std::optional<QUuid> user = signedInUser();
    if (!m_kept || !user)
        return;
    // Nothing is requested here. When the store has no record for this user, the three members
    // stay as they are.
    if (std::optional<KeptBoards> found = m_kept->find(*user, keptScope)) {
        m_homeBoard = std::move(found->home);
        m_areas = std::move(found->areas);
        m_keptBoards = std::move(found->boards);
        announce();
    }
}

// The prefix keeps a project and an area with the same id text apart: id 7a gives project:7a or
// area:7a. The unfiled board has no id and is kept under project: alone.
QString BoardViewModel::keptKey(const BoardScope &scope)
{
    return (scope.isProject() ? u"project:"_s : u"area:"_s) + scope.id.value_or(QString());
}

// Writes home board, areas and boards as one record, replacing the user's former one. Without a
// store or a signed-in user it does nothing.
void BoardViewModel::keepNow()
{
    const std::optional<QUuid> user = signedInUser();
    if (m_kept && user)
        m_kept->keep(*user, keptScope, KeptBoards{m_homeBoard, m_areas, m_keptBoards});
}

QCoro::Task<> BoardViewModel::loadHome(bool force)
{
    const std::optional<QUuid> user = signedInUser();
    if (!user)
        co_return;
    // The page appearing again while its home board loads asks for what is on its way already.
    if (!force && m_isLoadingHome)
        co_return;
    QPointer<BoardViewModel> self(this);
    const LatestLoad::Ticket ticket = m_homeLoads.begin();
    m_isLoadingHome = true;
    m_homeError.reset();
    announce();
    // m_homeLoadedOnce turns true only after both replies arrived, so a failed first load leaves
    // the automatic selection below to the next one.
    const bool firstLoad = !m_homeLoadedOnce;

    // Both requests leave now; their replies are applied home board first.
    QCoro::Task<HomeBoard> homeRequest = m_boards.homeBoard(*user, force);
    QCoro::Task<ThemeAreaBoard> areasRequest = m_boards.themeAreas(*user, force);

    // The language forbids co_await inside a catch handler, so the handler only notes the failure
    // and the wait for the areas comes after it.
    std::optional<QString> failure;
    try {
        HomeBoard home = co_await std::move(homeRequest);
        // The model can be deleted during any wait; from then on only locals may be touched.
        if (!self)
            co_return;
        // Applied without waiting for the areas: if those fail, the new home board stays and
        // homeError is set beside it.
        if (m_homeLoads.isLatest(ticket)) {
            m_homeBoard = std::move(home);
            announce();
        }
    } catch (...) {
        failure = failureDescription(std::current_exception());
    }
    if (failure) {
        // The board service cannot abort a request in flight: wait for it and drop its reply.
        try {
            co_await std::move(areasRequest);
        } catch (...) {
        }
    } else {
        try {
            ThemeAreaBoard areas = co_await std::move(areasRequest);
            if (!self)
                co_return;
            if (m_homeLoads.isLatest(ticket)) {
                m_areas = std::move(areas);
                announce();
            }
        } catch (...) {
            failure = failureDescription(std::current_exception());
        }
    }
    // A newer load of the home board owns its state now.
    if (!self || !m_homeLoads.isLatest(ticket))
        co_return;
    if (failure) {
        m_homeError = homeFailedText;
        boardModelLog().warning(u"", u"loadHome failed: "_s + *failure);
        m_isLoadingHome = false;
        announce();
        co_return;
    }
    m_homeLoadedOnce = true;
    keepNow();
    // Goes up by one for a forced load whose two replies both arrived; an unforced load leaves it
    // alone.
    if (force) {
        ++m_mapRevision;
        announce();
    }
    // A selection made while the load ran wins over the automatic one.
    if (firstLoad && !m_selection && m_homeBoard) {
        const QList<HomeBoardProject> cards = m_homeBoard->projectsWithUnfiled();
        if (!cards.isEmpty())
            setSelection(BoardScope::project(cards.first().projectId));
    }
    m_isLoadingHome = false;
    announce();
}

QCoro::Task<> BoardViewModel::loadBoard(BoardScope scope, bool force)
{
    const std::optional<QUuid> user = signedInUser();
    if (!user)
        co_return;
    // Stays empty for the unfiled board, which is a project scope without an id.
    std::optional<QUuid> projectId;
    if (scope.isProject() && scope.id) {
        projectId = parseUuidText(*scope.id);
        // Asking for it would show the unfiled notes under another name.
        if (!projectId) {
            boardModelLog().warning(u"", u"loadBoard failed: not a project id"_s);
            co_return;
        }
    }
    QPointer<BoardViewModel> self(this);
    const LatestLoad::Ticket ticket = m_boardLoads.begin();
    m_isLoadingBoard = true;
    m_boardError.reset();
    announce();

    QCoro::Task<ProjectBoard> request = scope.isProject() ? m_boards.projectBoard(projectId, *user, force)
                                                          : m_boards.areaBoard(scope.id.value_or(QString()), *user, force);
    std::optional<ProjectBoard> reply;
    std::optional<QString> failure;
    try {
        reply = co_await std::move(request);
    } catch (...) {
        failure = failureDescription(std::current_exception());
    }
    // A newer load (of this board or another) owns the board and its loading state.
    if (!self || !m_boardLoads.isLatest(ticket))
        co_return;
    // A reply for a board the user has left would show under the new board's title.
    const bool stillOpen = m_selection == scope;
    // The latest reply can still belong to a board no longer open, since clearing the selection
    // starts no newer load. It is then kept for the next visit but not shown.
    if (reply) {
        m_keptBoards.insert(keptKey(scope), *reply);
        keepNow();
        if (stillOpen)
            m_board = std::move(reply);
    } else {
        boardModelLog().warning(u"", u"loadBoard failed: "_s + failure.value_or(QString()));
        if (stillOpen)
            m_boardError = boardFailedText;
    }
    m_isLoadingBoard = false;
    announce();
}

std::optional<HomeBoardProject> BoardViewModel::selectedCard() const
{
    if (!m_selection || !m_selection->isProject() || !m_homeBoard)
        return std::nullopt;
    // The unfiled card matches too: its projectId and the selection's id are then both empty, and
    // empty optionals compare equal.
    for (const HomeBoardProject &card : m_homeBoard->projectsWithUnfiled())
        if (card.projectId == m_selection->id)
            return card;
    return std::nullopt;
}

// The general words stand in while the selected card or area is not in the loaded lists.
QString BoardViewModel::selectionTitle() const
{
    if (!m_selection)
        return u"Dodor"_s;
    if (!m_selection->isProject()) {
        if (const std::optional<ThemeArea> area = selectedArea())
            return area->name;
        return u"Area"_s;
    }
    if (const std::optional<HomeBoardProject> card = selectedCard())
        return card->name;
    return u"Board"_s;
}

// Grey belongs to the unfiled card. A project without a colour, an area, or a selection whose card
// is not loaded ends at pink.
Color BoardViewModel::selectionTint() const
{
    if (const std::optional<HomeBoardProject> card = selectedCard()) {
        if (!card->projectId)
            return Color::systemGray();
        if (card->color)
            return Color::fromHex(*card->color);
    }
    return Color::brandPink();
}

std::optional<ThemeArea> BoardViewModel::selectedArea() const
{
    if (!m_selection || m_selection->isProject() || !m_selection->id || !m_areas)
        return std::nullopt;
    for (const ThemeArea &area : m_areas->areas)
        if (area.id == *m_selection->id)
            return area;
    return std::nullopt;
}

} // namespace quorvel
