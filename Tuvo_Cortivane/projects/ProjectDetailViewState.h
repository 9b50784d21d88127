#pragma once

#include "ChatDetailViewState.h"
#include "ChatsViewModel.h"
#include "EntryListRowState.h"
#include "ProjectComposerBarState.h"
#include "ProjectDetailTab.h"

#include "planning/Project.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class NotificationCenter;
class Preferences;
class ProjectCaptureVoice;
class ProjectEntriesColumnState;
class ProjectHeaderBarState;
class ProjectTasksViewModel;
class SupabaseService;
class TaskStore;
class ThemeStore;
struct EntryOpenRequest;

// The page of one project, or of one folder of it: its notes list and task models (made once for the
// page), the tab it remembers per project, the selected note and highlighted task, a blank note, the
// delete question, open requests, the launch switches and a reload after each recording.
// `RootViewState::prepareProjectPage` makes one per project or folder destination and hands it an edited project;
// the window's title is the page's while one shows. The tab is read through `initialProjectTab` ("--project-tab")
// and written on every later change. "Quorvel.OpenEntry" is answered only for a note of its project and folder
// (`ChatsViewModel::reloadEntryInScope`); another note goes to the window as `entryRequestedElsewhere`. It reloads
// after every later idle phase of the capture coordinator, read through `ProjectCaptureVoice`.
class ProjectDetailViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(QString projectId READ projectIdText NOTIFY readyChanged)
    Q_PROPERTY(QString projectName READ projectName NOTIFY projectChanged)
    // The window's title: the project's name, " · " and the folder's.
    Q_PROPERTY(QString title READ title NOTIFY projectChanged)
    Q_PROPERTY(QString newFolderToolTip READ newFolderToolTip NOTIFY projectChanged)
    Q_PROPERTY(quorvel::ChatsViewModel *chats READ chats NOTIFY readyChanged)
    Q_PROPERTY(quorvel::ProjectEntriesColumnState *entriesColumn READ entriesColumn NOTIFY readyChanged)
    Q_PROPERTY(quorvel::ProjectComposerBarState *composer READ composer NOTIFY readyChanged)
    Q_PROPERTY(quorvel::ProjectHeaderBarState *header READ header NOTIFY readyChanged)
    // "entries", "tasks" or "matrix".
    Q_PROPERTY(QString selectedTab READ selectedTabName WRITE setSelectedTabName NOTIFY selectedTabChanged)
    Q_PROPERTY(QString selectedEntryId READ selectedEntryIdText WRITE setSelectedEntryIdText NOTIFY selectionChanged)
    Q_PROPERTY(QString highlightedTaskId READ highlightedTaskIdText NOTIFY selectionChanged)
    // The selected note's row in the notes column, -1 while it is not listed: the column's list is not
    // searched in script at each change of the selection.
    Q_PROPERTY(int selectedEntryRow READ selectedEntryRow NOTIFY selectedEntryRowChanged)
    Q_PROPERTY(bool showsSelectedEntry READ showsSelectedEntry NOTIFY selectionChanged)
    Q_PROPERTY(bool isCreatingEntry READ isCreatingEntry NOTIFY isCreatingEntryChanged)
    Q_PROPERTY(bool showAsk READ showAsk WRITE setShowAsk NOTIFY showAskChanged)
    Q_PROPERTY(bool refreshEnabled READ refreshEnabled NOTIFY refreshEnabledChanged)

public:
    static inline const QString tabKeyPrefix = QStringLiteral("projectTab.");
    // "projectTab." and the project's upper-case id; one key for the project and its folders.
    static QString tabKey(const QUuid &projectId);
    // The project's name, then " · " and the folder's when the page shows a folder.
    static QString titleFor(const QString &projectName, const std::optional<QString> &themeName);

    struct Collaborators
    {
        SupabaseService &gateway;
        TaskStore &tasks;
        ThemeStore &themes;
        Preferences &preferences;
        NotificationCenter &notifications;
        Clock &clock;
        QStringList arguments;
        std::unique_ptr<ProjectCaptureVoice> voice;
        // The page's notes list for its project and folder; none: one over the gateway.
        std::function<std::unique_ptr<ChatsViewModel>(std::optional<QUuid>, std::optional<QUuid>)> makeChats = nullptr;
        // The task store's load; none: TaskStore::load.
        std::function<QCoro::Task<>(bool)> loadTasks = nullptr;
        // The composer's save; none: the shared note editing service.
        ProjectComposerBarState::CreateEntry createEntry = nullptr;
    };

    // Over the app's shared services and the process arguments.
    explicit ProjectDetailViewState(QObject *parent = nullptr);
    ProjectDetailViewState(Collaborators collaborators, QObject *parent = nullptr);
    ~ProjectDetailViewState() override;

    // Makes the models before the page is shown; a folder counts only with its project. Later calls for the
    // same destination only take the project's and the folder's edited names and looks.
    void init(Project project, std::optional<QUuid> themeId = std::nullopt,
              std::optional<QString> themeName = std::nullopt);
    bool ready() const { return m_project.has_value(); }

    const std::optional<Project> &project() const { return m_project; }
    QString projectIdText() const;
    QString projectName() const { return m_project ? m_project->name : QString(); }
    QString title() const;
    QString newFolderToolTip() const;
    ChatsViewModel *chats() const { return m_chats.get(); }
    ProjectTasksViewModel *tasks() const { return m_tasks.get(); }
    NotificationCenter &notifications() const { return m_notifications; }
    ProjectEntriesColumnState *entriesColumn() const { return m_entriesColumn; }
    ProjectComposerBarState *composer() const { return m_composer; }
    ProjectHeaderBarState *header() const { return m_header; }

    ProjectDetailTab selectedTab() const { return m_selectedTab; }
    // Every change is stored under the project's key.
    void setSelectedTab(ProjectDetailTab tab);
    QString selectedTabName() const { return toString(m_selectedTab); }
    void setSelectedTabName(const QString &name);
    const std::optional<QUuid> &selectedEntryId() const { return m_selectedEntryId; }
    void setSelectedEntryId(std::optional<QUuid> id);
    QString selectedEntryIdText() const;
    void setSelectedEntryIdText(const QString &id);
    int selectedEntryRow() const;
    const std::optional<QUuid> &highlightedTaskId() const { return m_highlightedTaskId; }
    QString highlightedTaskIdText() const;
    bool showsSelectedEntry() const;
    bool isCreatingEntry() const { return m_isCreatingEntry; }
    bool showAsk() const { return m_showAsk; }
    void setShowAsk(bool show);
    bool refreshEnabled() const;

    // Each showing: the notes, the task store unless loaded, then the note of "--open-entry".
    Q_INVOKABLE void appeared();
    QCoro::Task<> appearing();
    // Refresh and the end of a recording: the notes, then the task store, always.
    Q_INVOKABLE void reload();
    QCoro::Task<> reloadProject();
    Q_INVOKABLE void onCreateBlank();
    QCoro::Task<> creatingBlankNote();
    // A note the composer saved: first in the list and selected; the filters stay.
    QCoro::Task<> onEntryCreated(JournalEntry entry);
    // A row's own action changed its note: that note is read again.
    QCoro::Task<> onEntryChanged(QUuid entryId);
    // A row of this page's column reports its changes here.
    Q_INVOKABLE void prepareRow(quorvel::EntryListRowState *row);
    // Ctrl+Backspace: asks about the selected note when it is loaded.
    Q_INVOKABLE void requestDeleteSelected();
    Q_INVOKABLE void postNewFolder();
    Q_INVOKABLE void postEditProject();
    // A fresh note page for the selected note, at the highlighted task, over this page's list.
    Q_INVOKABLE void preparePage(quorvel::ChatDetailViewState *page) const;
    QCoro::Task<> openFromRequest(EntryOpenRequest request);

Q_SIGNALS:
    void readyChanged();
    void projectChanged();
    void selectedTabChanged();
    void selectionChanged();
    void selectedEntryRowChanged();
    void isCreatingEntryChanged();
    void showAskChanged();
    void refreshEnabledChanged();
    // A requested note is not of this page's project (or folder): the window opens it elsewhere.
    void entryRequestedElsewhere(const QString &entryId, const QString &taskId);

private:
    static QCoro::Task<> reloadChangedEntry(QPointer<ProjectDetailViewState> self, QUuid entryId);
    std::optional<JournalEntry> loadedEntry(const QUuid &id) const;
    void updateCounts();
    void removeDeletedEntry(const QUuid &id);
    QCoro::Task<> loadTasks(bool force);
    void setIsCreatingEntry(bool creating);

    SupabaseService &m_gateway;
    TaskStore &m_taskStore;
    ThemeStore &m_themes;
    Preferences &m_preferences;
    NotificationCenter &m_notifications;
    Clock &m_clock;
    QStringList m_arguments;
    std::unique_ptr<ProjectCaptureVoice> m_voice;
    std::function<std::unique_ptr<ChatsViewModel>(std::optional<QUuid>, std::optional<QUuid>)> m_makeChats;
    std::function<QCoro::Task<>(bool)> m_loadTasks;
    ProjectComposerBarState::CreateEntry m_createEntry;

    std::optional<Project> m_project;
    std::optional<QUuid> m_themeId;
    std::optional<QString> m_themeName;
    std::unique_ptr<ChatsViewModel> m_chats;
    std::unique_ptr<ProjectTasksViewModel> m_tasks;
    ProjectEntriesColumnState *m_entriesColumn = nullptr;
    ProjectComposerBarState *m_composer = nullptr;
    ProjectHeaderBarState *m_header = nullptr;

    ProjectDetailTab m_selectedTab = ProjectDetailTab::entries;
    std::optional<QUuid> m_selectedEntryId;
    std::optional<QUuid> m_highlightedTaskId;
    bool m_isCreatingEntry = false;
    bool m_showAsk = false;
    // Open requests overlap: only the newest one's answer selects.
    quint64 m_openGeneration = 0;
};

} // namespace quorvel
