#pragma once

#include "BoardScope.h"

#include "boards/HomeBoard.h"
#include "boards/ProjectBoard.h"
#include "boards/ThemeAreaBoard.h"
#include "notes/JournalEntry.h"
#include "support/Color.h"
#include "support/LastGoodLoads.h"
#include "support/LatestLoad.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class BoardService;
class Preferences;
class SupabaseService;

// The dodor board page's model: the home board and the areas, the open board, the lens (kept in the
// preferences), the focus centre with its history, theme and area regeneration and the note shown in the
// sheet. UI thread only. Failures reach the user only through homeError, boardError and statusMessage;
// every assignment announces `changed`.
//
// Split by concern: BoardViewModel.cpp (state and loading), BoardViewModelOrganise.cpp (regeneration,
// opening notes, focus).
// Home board and areas are asked for together; a board reply is kept only while its board is still open, and a
// project id that is no UUID asks for nothing. A new selection announces `changed` once, with the board the cache
// gives it in that step (`HeldAnnouncements`); a failed home or board load shows the model's sentence, and the
// server's text goes to the log.
class BoardViewModel : public QObject
{
    Q_OBJECT

public:
    static inline const QString lensKey = QStringLiteral("macDodorBoardLens");
    // What the page shows for a failed load; the server's own text goes to the log only.
    static inline const QString homeFailedText =
        QStringLiteral("Couldn't load your dodor. Check your connection and try again.");
    static inline const QString boardFailedText =
        QStringLiteral("Couldn't load this board. Check your connection and try again.");

    // A board entry linked to another, with the link's similarity.
    struct RelatedEntry
    {
        BoardEntry entry;
        double cosine = 0;
    };

    // What the page keeps of its good loads beyond the model: the home board, the areas and each board.
    struct KeptBoards
    {
        std::optional<HomeBoard> home;
        std::optional<ThemeAreaBoard> areas;
        QHash<QString, ProjectBoard> boards;
    };
    using KeptLoads = LastGoodLoads<KeptBoards>;
    // The one scope of the boards in the store.
    static inline const QString keptScope = QStringLiteral("dodor");

    BoardViewModel(SupabaseService &gateway, BoardService &boards, QObject *parent = nullptr);
    ~BoardViewModel() override;
    // Starts from what the signed-in account loaded last, and keeps every good load there; none: nowhere.
    void keepLoadsIn(KeptLoads *kept);

    qint64 mapRevision() const { return m_mapRevision; }
    const std::optional<HomeBoard> &homeBoard() const { return m_homeBoard; }
    const std::optional<ThemeAreaBoard> &areas() const { return m_areas; }
    bool isLoadingHome() const { return m_isLoadingHome; }
    const std::optional<QString> &homeError() const { return m_homeError; }
    const std::optional<BoardScope> &selection() const { return m_selection; }
    const std::optional<ProjectBoard> &board() const { return m_board; }
    bool isLoadingBoard() const { return m_isLoadingBoard; }
    const std::optional<QString> &boardError() const { return m_boardError; }
    const std::optional<QString> &focusedEntryId() const { return m_focusedEntryId; }
    const QStringList &focusHistory() const { return m_focusHistory; }
    bool isGenerating() const { return m_isGenerating; }
    const std::optional<QString> &statusMessage() const { return m_statusMessage; }
    const std::optional<JournalEntry> &presentedEntry() const { return m_presentedEntry; }

    // The page closes the sheet and the alert through these.
    void setPresentedEntry(std::optional<JournalEntry> entry);
    void setStatusMessage(std::optional<QString> message);

    // The stored raw text; read on every access, unknown text reads as galaxy and is left as it is.
    QString storedLens() const;
    MacBoardLens lens() const;
    void setLens(MacBoardLens lens);

    // An equal scope changes nothing; a new one clears the focus and the board and loads it.
    void setSelection(std::optional<BoardScope> scope);

    // The home board and the areas; the latest load's answers are kept. An unforced load while one runs
    // asks for nothing.
    QCoro::Task<> loadHome(bool force);
    // The open board; the latest load's answer is kept, and only while its board is still open.
    QCoro::Task<> loadBoard(BoardScope scope, bool force);

    QString selectionTitle() const;
    Color selectionTint() const;
    std::optional<ThemeArea> selectedArea() const;

    QCoro::Task<> regenerateThemesForSelection();
    // "unfiled" or a project id.
    QCoro::Task<> regenerateThemes(QString projectKey);
    QCoro::Task<> regenerateAreas();

    // Fetch the note in the background and present it; an id that is not a UUID is ignored.
    void openEntry(const BoardEntry &entry);
    void openEntryById(const QString &id);

    void focusOn(const QString &entryId);
    // The focus lens's Back: the newest earlier centre becomes the centre, nothing is pushed.
    void stepBack();
    QList<RelatedEntry> relatedEntries(const QString &entryId, int limit) const;

Q_SIGNALS:
    void changed();

private:
    void runSelectionSteps(const std::optional<BoardScope> &previous);
    std::optional<HomeBoardProject> selectedCard() const;
    QCoro::Task<> fetchAndPresent(QString id, QString failurePrefix);
    std::optional<QUuid> signedInUser() const;
    Preferences &preferences() const;
    void announce()
    {
        if (m_announcementsHeld > 0)
            m_announcementPending = true;
        else
            Q_EMIT changed();
    }
    // Listeners hear the end of one step of the user's once, not each assignment on its way: a new
    // selection whose board was at hand announced four states, the first the new project over the former
    // board, and the map beside the page rebuilt itself for three of them.
    struct HeldAnnouncements
    {
        explicit HeldAnnouncements(BoardViewModel &model);
        ~HeldAnnouncements();
        HeldAnnouncements(const HeldAnnouncements &) = delete;
        HeldAnnouncements &operator=(const HeldAnnouncements &) = delete;
        BoardViewModel &model;
    };
    int m_announcementsHeld = 0;
    bool m_announcementPending = false;

    static QString keptKey(const BoardScope &scope);
    void keepNow();

    SupabaseService &m_gateway;
    BoardService &m_boards;
    KeptLoads *m_kept = nullptr;
    QHash<QString, ProjectBoard> m_keptBoards;
    bool m_homeLoadedOnce = false;
    qint64 m_mapRevision = 0;
    std::optional<HomeBoard> m_homeBoard;
    std::optional<ThemeAreaBoard> m_areas;
    bool m_isLoadingHome = false;
    // Overlapping loads of the home board, and of the open board: the latest answer is shown.
    LatestLoad m_homeLoads;
    LatestLoad m_boardLoads;
    std::optional<QString> m_homeError;
    std::optional<BoardScope> m_selection;
    std::optional<ProjectBoard> m_board;
    bool m_isLoadingBoard = false;
    std::optional<QString> m_boardError;
    std::optional<QString> m_focusedEntryId;
    QStringList m_focusHistory;
    bool m_isGenerating = false;
    std::optional<QString> m_statusMessage;
    std::optional<JournalEntry> m_presentedEntry;
};

} // namespace quorvel
