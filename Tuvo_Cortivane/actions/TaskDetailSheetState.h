#pragma once

#include "TaskDetailEdits.h"

#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>

#include <optional>

namespace quorvel {

struct TaskViewServices;

// The editor of one task. The six editors hold their own values and are written by Done (or the
// source-note button) only where the user changed them and they differ from the store's task; an editor
// left alone never writes a value the task got from elsewhere meanwhile. An owed edit shown in the editors
// that the backend refused (changed on another device) or took gives way to the store's values, so only
// the notice's Use My Change writes refused words; a field the store got another value of since the sheet
// showed it is written only over what the sheet showed (a refusal offers the words in the notice).
// Completion, "Add to Actions" and Delete act at once.
// Everything else follows the store's current copy. Handed another task, it writes the edits of the one it showed
// first.
class TaskDetailSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString taskId READ taskIdText WRITE setTaskIdText NOTIFY changed)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(bool hasLoaded READ hasLoaded NOTIFY editorsChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(bool isCompleted READ isCompleted NOTIFY changed)
    Q_PROPERTY(bool showsAddToActions READ showsAddToActions NOTIFY changed)
    Q_PROPERTY(bool showsHandedOverNotice READ showsHandedOverNotice NOTIFY changed)
    Q_PROPERTY(bool hasSourceEntry READ hasSourceEntry NOTIFY changed)
    Q_PROPERTY(QString sourceTitle READ sourceTitle NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY editorsChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY editorsChanged)
    // The picked day as a plain calendar day; month from 0 as the month grid counts.
    Q_PROPERTY(int dayYear READ dayYear NOTIFY editorsChanged)
    Q_PROPERTY(int dayMonth READ dayMonth NOTIFY editorsChanged)
    Q_PROPERTY(int dayOfMonth READ dayOfMonth NOTIFY editorsChanged)
    Q_PROPERTY(QString dayText READ dayText NOTIFY editorsChanged)
    // Index in priorityLabels / quadrantLabels.
    Q_PROPERTY(int priority READ priorityIndex WRITE setPriorityIndex NOTIFY editorsChanged)
    Q_PROPERTY(int quadrant READ quadrantIndex WRITE setQuadrantIndex NOTIFY editorsChanged)
    // Index in projectChoices; 0 is "No project".
    Q_PROPERTY(int projectIndex READ projectIndex WRITE setProjectIndex NOTIFY editorsChanged)
    Q_PROPERTY(QStringList priorityLabels READ priorityLabels CONSTANT)
    Q_PROPERTY(QStringList quadrantLabels READ quadrantLabels CONSTANT)
    Q_PROPERTY(QStringList projectChoices READ projectChoices NOTIFY projectsChanged)
    Q_PROPERTY(bool showDeleteConfirm READ showDeleteConfirm WRITE setShowDeleteConfirm NOTIFY showDeleteConfirmChanged)
    // Said while an edit of the task that the backend did not take is owed; empty otherwise.
    Q_PROPERTY(QString unsavedNotice READ unsavedNotice NOTIFY unsavedNoticeChanged)

public:
    explicit TaskDetailSheetState(QObject *parent = nullptr);
    TaskDetailSheetState(TaskViewServices &services, QObject *parent = nullptr);

    QString taskIdText() const;
    void setTaskIdText(const QString &id);
    std::optional<JournalTask> task() const;

    bool exists() const { return task().has_value(); }
    bool hasLoaded() const { return m_hasLoaded; }
    QString heading() const;
    bool isCompleted() const;
    bool showsAddToActions() const;
    bool showsHandedOverNotice() const;
    bool hasSourceEntry() const;
    QString sourceTitle() const;

    const TaskDetailDraft &draft() const { return m_draft; }
    QString title() const { return m_draft.title; }
    void setTitle(const QString &title);
    QString description() const { return m_draft.description; }
    void setDescription(const QString &description);
    QDate day() const { return m_draft.day; }
    void setDay(const QDate &day);
    QString dayText() const;
    int dayYear() const { return m_draft.day.year(); }
    int dayMonth() const { return m_draft.day.month() - 1; }
    int dayOfMonth() const { return m_draft.day.day(); }
    Q_INVOKABLE void pickDay(int year, int monthFromZero, int day);
    int priorityIndex() const { return int(m_draft.priority); }
    void setPriorityIndex(int index);
    int quadrantIndex() const { return int(m_draft.quadrant); }
    void setQuadrantIndex(int index);
    int projectIndex() const;
    void setProjectIndex(int index);
    QStringList priorityLabels() const;
    QStringList quadrantLabels() const;
    QStringList projectChoices() const;
    bool showDeleteConfirm() const { return m_showDeleteConfirm; }
    void setShowDeleteConfirm(bool show);
    QString unsavedNotice() const;

    // Fills the editors from the store's task the first time the store has it, with an edit of it that is
    // still owed over the stored values.
    Q_INVOKABLE void load();
    // Writes the changed fields (nothing before the editors were filled).
    Q_INVOKABLE void save();
    // Done: save, then close.
    Q_INVOKABLE void done();
    Q_INVOKABLE void toggleCompleted();
    Q_INVOKABLE void addToActions();
    // The confirmed Delete: deletes when the store still has the task, then closes.
    Q_INVOKABLE void confirmDelete();
    // The source-note button: save, close, then ask the presenter to open the note.
    Q_INVOKABLE void openSource();

Q_SIGNALS:
    void changed();
    void editorsChanged();
    void projectsChanged();
    void showDeleteConfirmChanged();
    void unsavedNoticeChanged();
    void closeRequested();
    // The note's id and the task's id, upper-case text.
    void openEntryRequested(const QString &entryId, const QString &taskId);

private:
    std::optional<TaskContext> context() const;
    QList<QUuid> projectIds() const;
    void storeChanged();
    // The owed edit the editors were filled with lost fields (taken, refused or dropped): the editors that
    // still show them, and those the user left alone, show the store's values.
    void followOwed();

    TaskViewServices &m_services;
    std::optional<QUuid> m_taskId;
    TaskDetailDraft m_draft;
    bool m_hasLoaded = false;
    bool m_showDeleteConfirm = false;
    bool m_awaitingContext = false;
    bool m_projectTouched = false;
    // The editors were filled with an owed edit: what they hold now is the whole of what is owed.
    bool m_showsOwed = false;
    // The owed fields the editors were filled with.
    TaskDetailWrite m_owedShown;
    // The stored values the editors were filled from (the owed edit not applied), as editors and as the
    // task record: what a field left alone is, and what an edit of it is made over.
    TaskDetailDraft m_shown;
    std::optional<JournalTask> m_filledFrom;
    bool m_saving = false;
};

} // namespace quorvel
