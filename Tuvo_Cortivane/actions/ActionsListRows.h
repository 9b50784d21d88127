#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// One line of the Actions list as the page draws it: a group's heading, a task, the assistant's group
// heading and its undo note, or the completed group's heading.
struct ActionsListRow
{
    enum class Kind { groupHeading, task, doneHeading, undoNote, completedHeading };

    Kind kind = Kind::task;
    // Upper-case UUID text of a task row.
    QString taskId;
    // The due group a heading or a task row belongs to; "done" and "completed" for the other two groups.
    QString bucket;
    QString label;
    // Tasks under a heading.
    int count = 0;
    bool canUndo = false;
    // Rows of the due groups take drops.
    bool dropTarget = false;
    // Rows drawn inside a group's card, and where they sit in it.
    bool inCard = false;
    bool firstInCard = false;
    bool lastInCard = false;
    // The completed group's heading: whether its rows are listed.
    bool expanded = false;
    // A task row drawn from its roles alone (a matrix card): whether it is done and on the Actions list.
    bool completed = false;
    bool onActions = false;

    // Names the row across rebuilds, so a change of the list moves only the rows that changed.
    QString key() const;
    bool operator==(const ActionsListRow &) const = default;
};

// A task list in headed groups (the Actions page, a project's Tasks tab) as flat rows for a list view, which
// builds only the rows in and near its view. Every question a row asks (its group, whether it can be undone,
// where it sits in its card) is a role set once per change of the list; a new list is applied as the removals,
// insertions and changed rows that take the old one to it, so rows that stay keep their delegates (a moved row is
// moved).
// A key sent twice is told apart by how often it came before, so every change stays within both lists whatever
// the store sends; the app's other lists matched by id (the sidebar's projects, the inbox, the pending captures,
// the companion's attachments) drop a repeat left behind their placed rows.
class ActionsListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a page's state")

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        TaskIdRole,
        BucketRole,
        LabelRole,
        CountRole,
        CanUndoRole,
        DropTargetRole,
        InCardRole,
        FirstInCardRole,
        LastInCardRole,
        ExpandedRole,
        CompletedRole,
        OnActionsRole,
    };

    using QAbstractListModel::QAbstractListModel;

    static QString toString(ActionsListRow::Kind kind);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ActionsListRow> &rows() const { return m_rows; }
    void setRows(QList<ActionsListRow> rows);
    // The row of a task, or -1.
    Q_INVOKABLE int rowOfTask(const QString &taskId) const;
    // Whether `row` is a task's (not a heading or a note): what the list keys select.
    Q_INVOKABLE bool isTaskRow(int row) const;

private:
    // Past this many moves in one change the rows between the unchanged head and tail are replaced instead.
    static constexpr int maximumMoves = 64;

    void replaceMiddle(const QStringList &oldKeys, const QStringList &newKeys, const QList<ActionsListRow> &rows);
    void reindex();

    QList<ActionsListRow> m_rows;
    QHash<QString, int> m_taskRows;
};

} // namespace quorvel
