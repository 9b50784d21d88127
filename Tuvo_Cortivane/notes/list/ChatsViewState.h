#pragma once

#include "ChatsViewModel.h"
#include "NoteListRows.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

class ChatDetailViewState;
class NotificationCenter;
struct EntryOpenRequest;

// The notes page: its list model, the selected note and the highlighted task, what the list pane shows,
// the launch switches read on each showing, open requests, new notes and the delete question.
// The list pane shows the search, project filter, own/shared toggle, error line, source chips, waiting recordings
// and the list with its older-notes row; while pages remain unread it never says "No matches", and "No notes yet"
// shows only after a load that succeeded. A switch of tabs tells only the values that follow the tab
// (`tabChanged`).
class ChatsViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvel::ChatsViewModel *model READ model CONSTANT)
    Q_PROPERTY(QString initialEntryID READ initialEntryID WRITE setInitialEntryID NOTIFY initialEntryIDChanged)
    Q_PROPERTY(QString selectedEntryId READ selectedEntryIdText WRITE setSelectedEntryIdText NOTIFY selectionChanged)
    Q_PROPERTY(QString highlightedTaskId READ highlightedTaskIdText NOTIFY selectionChanged)
    // Whether the selected note is loaded, so its page can show.
    Q_PROPERTY(bool showsSelectedEntry READ showsSelectedEntry NOTIFY selectionChanged)
    // Made once per change of the list: a row's read of its own id does not rebuild the list.
    Q_PROPERTY(QStringList visibleIds READ visibleIds NOTIFY listChanged)
    // The same ids as the list view's rows, changed row by row.
    Q_PROPERTY(quorvel::NoteListRows *rows READ rows CONSTANT)
    // The selected note's row in visibleIds, or -1.
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectedRowChanged)
    Q_PROPERTY(QString sourceSelection READ sourceSelection WRITE setSourceSelection NOTIFY listChanged)
    Q_PROPERTY(QString filterProjectId READ filterProjectId WRITE setFilterProjectId NOTIFY listChanged)
    Q_PROPERTY(QStringList availableSources READ availableSources NOTIFY listChanged)
    // "spinner", "list" or "empty".
    Q_PROPERTY(QString content READ content NOTIFY listChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY listChanged)
    Q_PROPERTY(bool emptyOffersNewEntry READ emptyOffersNewEntry NOTIFY listChanged)
    Q_PROPERTY(bool showsOlderRow READ showsOlderRow NOTIFY listChanged)
    Q_PROPERTY(QString sharedToggleSymbol READ sharedToggleSymbol NOTIFY listChanged)
    Q_PROPERTY(QString sharedToggleHelp READ sharedToggleHelp NOTIFY listChanged)

public:
    // Over a new model of the shared gateway (or of the replaced collaborators), the shared centre and the
    // process arguments.
    explicit ChatsViewState(QObject *parent = nullptr);
    ChatsViewState(std::unique_ptr<ChatsViewModel> model, NotificationCenter &notifications, QStringList arguments,
                   QObject *parent = nullptr);
    ~ChatsViewState() override;

    // Pages made by QML build their model over these instead of the app's (tests: a private gateway).
    static void replaceAppCollaborators(std::optional<ChatsViewModel::Collaborators> collaborators);

    ChatsViewModel *model() const { return m_model.get(); }
    NoteListRows *rows() const { return m_rows; }
    QString initialEntryID() const { return m_initialEntryID; }
    void setInitialEntryID(const QString &id);
    const std::optional<QUuid> &selectedEntryId() const { return m_selectedEntryId; }
    void setSelectedEntryId(std::optional<QUuid> id);
    QString selectedEntryIdText() const;
    void setSelectedEntryIdText(const QString &id);
    const std::optional<QUuid> &highlightedTaskId() const { return m_highlightedTaskId; }
    QString highlightedTaskIdText() const;
    bool showsSelectedEntry() const;
    QStringList visibleIds() const;
    int selectedRow() const;
    QString sourceSelection() const;
    void setSourceSelection(const QString &source);
    QStringList availableSources() const;
    QString filterProjectId() const;
    void setFilterProjectId(const QString &id);
    QString content() const;
    QString emptyTitle() const;
    bool emptyOffersNewEntry() const { return m_model->entries().isEmpty(); }
    bool showsOlderRow() const { return m_model->hasMore() && content() == u"list"; }
    QString sharedToggleSymbol() const;
    QString sharedToggleHelp() const;

    // Each showing: refresh, "--demo-search", then the note to open ("initialEntryID" before "--open-entry"),
    // else the first visible note.
    Q_INVOKABLE void appeared();
    QCoro::Task<> appearing();
    // The application became active again.
    Q_INVOKABLE void becameActive();
    Q_INVOKABLE void loadOlder();
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void toggleShared();
    // The header, the toolbar and the empty state's button.
    Q_INVOKABLE void createBlankNote();
    QCoro::Task<> creatingBlankNote();
    // Ctrl+Backspace or Delete: asks about the selected note when it is loaded.
    Q_INVOKABLE void requestDeleteSelected();
    QCoro::Task<> openFromRequest(EntryOpenRequest request);
    // A fresh note page for the selected note, at the highlighted task, over this list.
    Q_INVOKABLE void preparePage(quorvel::ChatDetailViewState *page) const;

Q_SIGNALS:
    void initialEntryIDChanged();
    void selectionChanged();
    void listChanged();
    void selectedRowChanged();

private:
    // Every change of what the list shows goes out through here.
    void announceList();
    std::optional<JournalEntry> loadedEntry(const QUuid &id) const;
    std::optional<QString> argumentAfter(const QString &name) const;
    void removeDeletedEntry(const QUuid &id);

    std::unique_ptr<ChatsViewModel> m_model;
    NotificationCenter &m_notifications;
    QStringList m_arguments;
    QString m_initialEntryID;
    std::optional<QUuid> m_selectedEntryId;
    std::optional<QUuid> m_highlightedTaskId;
    mutable std::optional<QStringList> m_visibleIds;
    NoteListRows *m_rows = new NoteListRows(this);
};

} // namespace quorvel
