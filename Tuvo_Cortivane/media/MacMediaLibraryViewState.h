#pragma once

#include "media/MediaLibraryViewModel.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>

#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;
class MacMediaDetailViewState;
class MediaCardListModel;

// The media library page: its search (loaded once it has been still for 250 ms) and project filter,
// the triggers that load (shown, account, activation, refresh, "Try again", the paging sentinel), which
// content it shows, and the detail sheet with the note to open once the sheet has closed.
// It is the sidebar route "media", a new page per account (`DetailColumn`'s repeater is keyed by the user id), and
// owns the core's `MediaLibraryViewModel`. In a narrow window the header's field and picker shrink and the grid's
// columns follow the width. The paging sentinel loads once per `pagingRevision` while on screen; `contentState`
// picks grid, loading, error or empty; the sheet's "Open note & organize" is remembered and the note opens only in
// `sheetClosed()`.
class MacMediaLibraryViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY queryChanged)
    // Upper-case project id; "" for all projects.
    Q_PROPERTY(QString projectID READ projectID WRITE setProjectID NOTIFY queryChanged)
    Q_PROPERTY(QString accountId READ accountId WRITE setAccountId NOTIFY accountIdChanged)
    Q_PROPERTY(bool isFiltered READ isFiltered NOTIFY queryChanged)
    Q_PROPERTY(QVariantList projectOptions READ projectOptions NOTIFY projectOptionsChanged)
    Q_PROPERTY(MediaCardListModel *cards READ cards CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    // "grid", "loading", "error" or "empty".
    Q_PROPERTY(QString contentState READ contentState NOTIFY stateChanged)
    Q_PROPERTY(bool showsErrorBelowGrid READ showsErrorBelowGrid NOTIFY stateChanged)
    // A refresh failed while cards show: its sentence and Retry go above them.
    Q_PROPERTY(bool showsErrorAboveGrid READ showsErrorAboveGrid NOTIFY stateChanged)
    Q_PROPERTY(bool showsSentinel READ showsSentinel NOTIFY stateChanged)
    Q_PROPERTY(int pagingRevision READ pagingRevision NOTIFY stateChanged)
    Q_PROPERTY(int previewRevision READ previewRevision NOTIFY stateChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY queryChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY queryChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
    Q_PROPERTY(MacMediaDetailViewState *detail READ detail CONSTANT)

public:
    static constexpr std::chrono::milliseconds searchDebounce{250};

    struct Collaborators
    {
        MediaLibraryViewModel::CurrentUserID currentUserID;
        MediaLibraryViewModel::FetchPage fetchPage;
        MediaLibraryViewModel::FetchPreview fetchPreview;
        Clock *clock = nullptr;
        // (id, name) of every project, in the projects list's order.
        std::function<QList<QPair<QUuid, QString>>()> projects;
        // Where the cards of good loads are kept for the next page; none: nowhere.
        MediaLibraryViewModel::KeptPages *keptPages = nullptr;
    };
    static Collaborators appCollaborators();
    static void replaceAppCollaborators(std::optional<Collaborators> collaborators);

    explicit MacMediaLibraryViewState(QObject *parent = nullptr);
    MacMediaLibraryViewState(Collaborators collaborators, QObject *parent = nullptr);
    ~MacMediaLibraryViewState() override;

    MediaLibraryViewModel &library() { return *m_library; }
    MediaLibraryQuery query() const;

    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    QString projectID() const;
    void setProjectID(const QString &projectID);
    const QString &accountId() const { return m_accountId; }
    void setAccountId(const QString &accountId);
    bool isFiltered() const;
    QVariantList projectOptions() const;
    MediaCardListModel *cards() const { return m_cards; }
    bool isLoading() const { return m_library->isLoading(); }
    QString errorMessage() const { return m_library->errorMessageOrEmpty(); }
    QString contentState() const;
    bool showsErrorBelowGrid() const;
    bool showsErrorAboveGrid() const;
    bool showsSentinel() const;
    int pagingRevision() const { return m_library->pagingRevision(); }
    int previewRevision() const { return m_library->previewRevision(); }
    QString emptyTitle() const;
    QString emptyText() const;
    bool sheetOpen() const { return m_selected.has_value(); }
    MacMediaDetailViewState *detail() const { return m_detail; }

    // The page came on screen / went away.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void tryAgain();
    // The paging sentinel came on screen (again after each page).
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void requestPreview(const QString &entryId);
    Q_INVOKABLE void clearFilters();
    // A card or "View media": opens the sheet on that item.
    Q_INVOKABLE void select(const QString &entryId);
    // The context menu's "Open note & organize": at once, no sheet involved.
    Q_INVOKABLE void openNoteNow(const QString &entryId);
    // The sheet's "Open note & organize": remembered, then the sheet closes.
    Q_INVOKABLE void openNoteFromSheet();
    // The sheet has closed, whichever way.
    Q_INVOKABLE void sheetClosed();
    // The window became the active one.
    Q_INVOKABLE void sceneBecameActive();

Q_SIGNALS:
    void queryChanged();
    void accountIdChanged();
    void projectOptionsChanged();
    void stateChanged();
    void sheetChanged();
    // Asks the main window to open that note (upper-case id).
    void openEntry(const QString &entryId);

private:
    void scheduleQueryLoad();
    void loadNow();
    void accountChanged();
    void syncItems();
    void syncDetail();
    void setSelected(std::optional<QUuid> id);
    std::optional<MediaLibraryItem> itemWithId(const QUuid &id) const;

    Collaborators m_collaborators;
    std::unique_ptr<MediaLibraryViewModel> m_library;
    MediaCardListModel *m_cards;
    MacMediaDetailViewState *m_detail;
    QString m_search;
    std::optional<QUuid> m_projectID;
    QString m_accountId;
    bool m_accountKnown = false;
    bool m_shown = false;
    std::optional<MediaLibraryQuery> m_scheduledQuery;
    std::unique_ptr<ClockTimer> m_queryTimer;
    std::optional<QUuid> m_selected;
    std::optional<MediaLibraryItem> m_selectedItem;
    std::optional<QUuid> m_pendingEntryID;
};

} // namespace quorvel
