#pragma once

#include "ActionsListRows.h"
#include "ActionsViewModel.h"
#include "tasks/TaskDateBucket.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

struct TaskViewServices;

// The Actions page: its list model, the add-task field, the open detail sheet and the drop and
// keyboard moves of rows. The view only finds where a row lands; the store orders and dates it.
// A drop or Alt+Up/Down gives the insertion index to `TaskStore::moveTask`, which does the rest. The list is a
// `ListView` over `ActionsListRows`' `ActionsListModel`.
class ActionsViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvel::ActionsViewModel *model READ model CONSTANT)
    // What the page's list view draws: headings and rows, each row's questions answered in its roles.
    Q_PROPERTY(quorvel::ActionsListModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString filterProjectId READ filterProjectId WRITE setFilterProjectId NOTIFY listChanged)
    Q_PROPERTY(QString headerSummary READ headerSummary NOTIFY listChanged)
    // [{bucket, label, count, ids}] in group order.
    Q_PROPERTY(QVariantList groups READ groups NOTIFY listChanged)
    Q_PROPERTY(QStringList doneByTuvoIds READ doneByTuvoIds NOTIFY listChanged)
    Q_PROPERTY(QStringList completedIds READ completedIds NOTIFY listChanged)
    Q_PROPERTY(QStringList undoableIds READ undoableIds NOTIFY listChanged)
    Q_PROPERTY(bool showsDoneByTuvo READ showsDoneByTuvo NOTIFY listChanged)
    Q_PROPERTY(QString tuvoUndoNote READ tuvoUndoNote NOTIFY listChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY listChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY listChanged)
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY loadingChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadingChanged)
    Q_PROPERTY(QString draftTask READ draftTask WRITE setDraftTask NOTIFY draftChanged)
    Q_PROPERTY(int draftDue READ draftDue WRITE setDraftDue NOTIFY draftChanged)
    Q_PROPERTY(QString draftDueLabel READ draftDueLabel NOTIFY draftChanged)
    Q_PROPERTY(QStringList dueLabels READ dueLabels CONSTANT)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY draftChanged)
    Q_PROPERTY(bool addFailed READ addFailed NOTIFY draftChanged)
    // Beside the add field: what failed and what to do, by the refusal's cause.
    Q_PROPERTY(QString addFailure READ addFailure NOTIFY draftChanged)
    Q_PROPERTY(bool completedExpanded READ completedExpanded WRITE setCompletedExpanded NOTIFY completedExpandedChanged)
    Q_PROPERTY(QString detailTaskId READ detailTaskId NOTIFY detailChanged)
    Q_PROPERTY(QString targetedEdgeId READ targetedEdgeId NOTIFY targetedEdgeChanged)
    Q_PROPERTY(bool targetedEdgeAbove READ targetedEdgeAbove NOTIFY targetedEdgeChanged)
    // Rows tell where they are only in a demonstration run.
    Q_PROPERTY(bool reportsRowFrames READ reportsRowFrames CONSTANT)

public:
    // Until a row is measured its edge split lies at half this height.
    static constexpr double unmeasuredRowHeight = 44.0;

    // Builds the page's own model over the app's task views unless one is given.
    explicit ActionsViewState(QObject *parent = nullptr);
    ActionsViewState(TaskViewServices &services, std::unique_ptr<ActionsViewModel> model, QObject *parent = nullptr);
    ~ActionsViewState() override;

    static QString headerSummary(int pending, int completed);

    ActionsViewModel *model() const { return m_model.get(); }
    ActionsListModel *rows() const { return m_rows; }
    QString filterProjectId() const;
    void setFilterProjectId(const QString &id);
    QString headerSummary() const;
    QList<ActionListSection> sections() const;
    QVariantList groups() const;
    QStringList doneByTuvoIds() const;
    QStringList completedIds() const;
    QStringList undoableIds() const;
    bool showsDoneByTuvo() const;
    QString tuvoUndoNote() const { return m_model->tuvoUndoNoteText(); }
    bool isEmpty() const { return m_model->isEmpty(); }
    bool isLoading() const;
    QString emptyTitle() const;
    // "Nothing on the list" only after a load that succeeded; before one, a failed load says why instead.
    bool showsEmptyState() const;
    QString loadError() const;

    QString draftTask() const { return m_draftTask; }
    void setDraftTask(const QString &text);
    int draftDue() const { return int(m_draftDue); }
    void setDraftDue(int due);
    QString draftDueLabel() const { return ActionsViewModel::toString(m_draftDue); }
    QStringList dueLabels() const;
    bool canAdd() const { return !m_draftTask.trimmed().isEmpty(); }
    bool addFailed() const { return m_addFailed; }
    const QString &addFailure() const { return m_addFailure; }
    bool completedExpanded() const { return m_completedExpanded; }
    void setCompletedExpanded(bool expanded);
    QString detailTaskId() const;
    QString targetedEdgeId() const;
    bool targetedEdgeAbove() const { return m_edgeAbove; }
    static bool reportsRowFrames();

    // Return in the field and Add.
    Q_INVOKABLE void submitDraft();
    QCoro::Task<> submitting();
    // Escape in the field: empties it and gives up the focus.
    Q_INVOKABLE void escapeDraft();
    // Ctrl+N and the New Task item.
    Q_INVOKABLE void focusAddField();
    // Page shown: loads the store if needed, then today's assistant completions.
    Q_INVOKABLE void appeared();
    QCoro::Task<> appearing();
    Q_INVOKABLE void becameActive();
    // F5, Ctrl+R and the Refresh item.
    Q_INVOKABLE void refresh();

    Q_INVOKABLE void toggle(const QString &taskId);
    Q_INVOKABLE void undo(const QString &taskId);
    Q_INVOKABLE void openDetail(const QString &taskId);
    Q_INVOKABLE void closeDetail();
    Q_INVOKABLE void openProject(const QString &projectId);
    Q_INVOKABLE void openEntry(const QString &entryId, const QString &taskId);
    Q_INVOKABLE bool canDrag(const QString &taskId) const;

    // Dragging over a due-group row: y in the row's own coordinates.
    Q_INVOKABLE void setRowHeight(const QString &taskId, double height);
    Q_INVOKABLE bool isAbove(const QString &taskId, double y) const;
    Q_INVOKABLE void hoverRow(const QString &taskId, double y);
    Q_INVOKABLE void exitRow(const QString &taskId);
    // A drop of text on a row: clears the edge at once, then moves the task the text names (if any).
    Q_INVOKABLE void dropOnRow(const QString &text, const QString &taskId, double y);
    QCoro::Task<bool> handleDrop(QString text, bool above, QUuid targetId);
    // Alt+Up / Alt+Down: one place inside the row's group, as a drop would; false when nothing moves.
    Q_INVOKABLE bool moveByKey(const QString &taskId, bool up);
    QCoro::Task<bool> movingByKey(QUuid taskId, bool up);
    // The row `step` rows before or after in the page's order (groups, then assistant completions, then
    // the open completed group), stopping at the ends; empty for a row already at the end it moves to.
    Q_INVOKABLE QString neighbourRow(const QString &taskId, int step) const;

Q_SIGNALS:
    void listChanged();
    void loadingChanged();
    void draftChanged();
    void completedExpandedChanged();
    void detailChanged();
    void targetedEdgeChanged();
    void addFieldFocusRequested();
    void addFieldFocusReleased();

private:
    struct Listing;
    Listing listing() const;
    void modelChanged();
    // What the list shows, as one text to compare.
    QString listed(const Listing &listing) const;
    void refreshRows(const Listing &listing);
    QDateTime startOfToday() const;
    QCoro::Task<bool> moveInto(QUuid taskId, int index, QUuid rowInGroup);
    static QCoro::Task<> submit(QPointer<ActionsViewState> self, QString title, ActionsViewModel::NewTaskDue due);

    TaskViewServices &m_services;
    std::unique_ptr<ActionsViewModel> m_model;
    ActionsListModel *m_rows;
    QString m_shownList;
    QString m_draftTask;
    ActionsViewModel::NewTaskDue m_draftDue = ActionsViewModel::NewTaskDue::today;
    bool m_addFailed = false;
    QString m_addFailure;
    bool m_completedExpanded = false;
    std::optional<QUuid> m_detail;
    std::optional<QUuid> m_edgeId;
    bool m_edgeAbove = false;
    QHash<QUuid, double> m_rowHeights;
};

} // namespace quorvel
