#pragma once

#include "EntryListRowItems.h"

#include "notes/JournalEntry.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class ChatsViewModel;
class Clock;
class ClockTimer;
class CollaborationService;
class ProjectsViewModel;
class OwedEdits;
class ThemeStore;

// One note of a notes list: what its row shows (source or progress, failure, preview, time, project,
// who shared it) and what its actions do. Changes go through the note services; afterwards the row awaits
// its host's reload (`onChanged`). A failed change is logged and its sentence handed to the host
// (`notice`, shown in the list's error line). Deleting only asks the host's confirmation.
// The hover-only actions button and the secondary click open the same menu, built from `EntryListRowItems::items`
// (a function of note, projects, folders and share); delete asks the list's `EntryDeleteConfirmation`. The menus
// and the save dialog are made the first time they open; the notes list reuses its rows, and a row given to another
// note closes its menus. A note in progress far past processing's usual minute (ProcessingStall) turns still at
// that moment, says so with what to do and offers Retry.
class EntryListRowState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The list that holds the note: the row reads the note from it by id, asks its delete question and
    // reloads it after a change.
    Q_PROPERTY(quorvel::ChatsViewModel *list READ list WRITE setList NOTIFY entryChanged)
    Q_PROPERTY(QString entryId READ entryIdText WRITE setEntryIdText NOTIFY entryChanged)
    Q_PROPERTY(bool showsProjectChip READ showsProjectChip WRITE setShowsProjectChip NOTIFY showsProjectChipChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(QString title READ title NOTIFY entryChanged)
    Q_PROPERTY(bool isInProgress READ isInProgress NOTIFY entryChanged)
    // In progress past ProcessingStall's bound: a still symbol for the spinner and `stallText` under the capsule.
    Q_PROPERTY(bool isStalled READ isStalled NOTIFY contentChanged)
    Q_PROPERTY(QString stallText READ stallText NOTIFY contentChanged)
    Q_PROPERTY(QString stillSymbol READ stillSymbol CONSTANT)
    Q_PROPERTY(QString processingLabel READ processingLabel NOTIFY entryChanged)
    Q_PROPERTY(bool hasFailure READ hasFailure NOTIFY entryChanged)
    Q_PROPERTY(QString failureLabel READ failureLabel NOTIFY entryChanged)
    Q_PROPERTY(QString failureHeadline READ failureHeadline NOTIFY entryChanged)
    Q_PROPERTY(QString failureReason READ failureReason NOTIFY entryChanged)
    // The failure's symbol for a failed note, else the source's.
    Q_PROPERTY(QString iconSymbol READ iconSymbol NOTIFY entryChanged)
    Q_PROPERTY(QString preview READ preview NOTIFY entryChanged)
    // A failed edit of the note still owed to the backend; empty otherwise.
    Q_PROPERTY(QString unsavedNotice READ unsavedNotice NOTIFY unsavedNoticeChanged)
    Q_PROPERTY(QString timestamp READ timestamp NOTIFY entryChanged)
    // Upper-case id text, empty for none.
    Q_PROPERTY(QString projectId READ projectIdText NOTIFY entryChanged)
    Q_PROPERTY(bool isShared READ isShared NOTIFY contentChanged)
    Q_PROPERTY(QString sharedSymbol READ sharedSymbol NOTIFY contentChanged)
    Q_PROPERTY(QString sharedText READ sharedText NOTIFY contentChanged)
    Q_PROPERTY(QString sharedToolTip READ sharedToolTip NOTIFY contentChanged)
    // See EntryListRowItems::toVariantList.
    Q_PROPERTY(QVariantList items READ items NOTIFY contentChanged)

public:
    using OnChanged = std::function<QCoro::Task<>()>;
    using OnRequestDelete = std::function<void(const JournalEntry &)>;

    // The note services a row's actions call.
    struct Services
    {
        std::function<QCoro::Task<>(QUuid, std::optional<QUuid>)> assignProject;
        std::function<QCoro::Task<>(QString, std::optional<QString>)> moveEntryToTheme;
        std::function<QCoro::Task<>(QUuid)> reprocess;
        // Sends a failed note's recording or text through again.
        std::function<QCoro::Task<>(QUuid)> retry;

        // The shared note editing and board services.
        static Services shared();
    };

    struct Collaborators
    {
        ProjectsViewModel &projects;
        ThemeStore &themes;
        CollaborationService &collaboration;
        Clock &clock;
        Services services;
        // None: the app's.
        OwedEdits *owedEdits = nullptr;
    };

    // Over the app's shared projects, folders, shares, clock and services.
    explicit EntryListRowState(QObject *parent = nullptr);
    EntryListRowState(Collaborators collaborators, QObject *parent = nullptr);
    ~EntryListRowState() override;

    const std::optional<JournalEntry> &entry() const { return m_entry; }
    // A note of the row's own (tests and hosts without a list).
    void setEntry(const JournalEntry &entry);
    ChatsViewModel *list() const;
    void setList(ChatsViewModel *list);
    QString entryIdText() const;
    void setEntryIdText(const QString &id);
    // Defaults: the list's reload and its delete question.
    void setOnChanged(OnChanged onChanged) { m_onChanged = std::move(onChanged); }
    void setOnRequestDelete(OnRequestDelete onRequestDelete) { m_onRequestDelete = std::move(onRequestDelete); }

    bool showsProjectChip() const { return m_showsProjectChip; }
    void setShowsProjectChip(bool shows);
    bool isWorking() const { return m_isWorking; }

    QString title() const;
    bool isInProgress() const;
    bool isStalled() const;
    QString stallText() const;
    QString stillSymbol() const;
    QString processingLabel() const;
    bool hasFailure() const;
    QString failureLabel() const;
    QString failureHeadline() const;
    QString failureReason() const;
    QString iconSymbol() const;
    QString preview() const;
    QString unsavedNotice() const;
    QString timestamp() const;
    QString projectIdText() const;
    bool isShared() const;
    QString sharedSymbol() const;
    QString sharedText() const;
    QString sharedToolTip() const;
    QList<EntryListRowItems::Item> itemList() const;
    QVariantList items() const;

    // An item without a submenu ("copySummary", "share", "retry", "regenerateSummary", "deleteEntry").
    Q_INVOKABLE void run(const QString &action);
    // A submenu's choice: "moveToProject" or "moveToFolder" with the target's id text (empty for none).
    Q_INVOKABLE void choose(const QString &action, const QString &target);
    // The project chip's click.
    Q_INVOKABLE void openProject(const QString &projectId);

Q_SIGNALS:
    void entryChanged();
    void contentChanged();
    void showsProjectChipChanged();
    void isWorkingChanged();
    void unsavedNoticeChanged();
    // A change failed: one sentence for the host to show.
    void notice(const QString &sentence);
    // "Share…": the desktop's sharing choices over the note as Markdown.
    void shareRequested(const QString &text, const QString &fileName);

private:
    void follow();
    void reloadFromList();
    // One timer to the moment the note in progress turns stalled, armed again at each change of the note.
    void watchStall();
    void setWorking(bool working);
    void startAction(std::function<QCoro::Task<>()> operation, QString failurePrefix);
    void startRetry();
    OnChanged onChanged() const;
    void reportNotice(const QString &sentence);
    std::optional<SharedEntry> share() const;

    static QCoro::Task<> runAction(QPointer<EntryListRowState> self, std::function<QCoro::Task<>()> operation,
                                   OnChanged onChanged, QString failurePrefix);
    static QCoro::Task<> runRetry(QPointer<EntryListRowState> self, std::function<QCoro::Task<>()> operation,
                                  OnChanged onChanged);

    ProjectsViewModel &m_projects;
    ThemeStore &m_themes;
    CollaborationService &m_collaboration;
    Clock &m_clock;
    Services m_services;
    OwedEdits &m_owed;
    QPointer<ChatsViewModel> m_list;
    std::optional<QUuid> m_entryId;
    std::optional<JournalEntry> m_entry;
    OnChanged m_onChanged;
    OnRequestDelete m_onRequestDelete;
    bool m_showsProjectChip = true;
    bool m_isWorking = false;
    std::unique_ptr<ClockTimer> m_stallTimer;
};

} // namespace quorvel
