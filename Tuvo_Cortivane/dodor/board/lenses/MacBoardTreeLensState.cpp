/*
 * Turns a board into plain lists of maps that QML can show as a collapsible tree. The lists are
 * rebuilt on each read from the stored board and the set of expanded keys; replacing the board or
 * toggling a group emits changed so that bindings read them again. Selecting an entry changes
 * nothing here and is only signalled onwards.
 */
#include "MacBoardTreeLensState.h"

#include "support/DateCoding.h"

#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

namespace quorvel {

MacBoardTreeLensState::MacBoardTreeLensState(QObject *parent)
    : QObject(parent)
{
}

void MacBoardTreeLensState::setBoardValue(const QVariant &board)
{
    setBoard(board.value<ProjectBoard>());
}

void MacBoardTreeLensState::setBoard(ProjectBoard board)
{
    // The expanded keys are left alone, so a group whose key also occurs in the new board stays
    // open.
    m_board = std::move(board);
    Q_EMIT changed();
}

QVariantList MacBoardTreeLensState::groups() const
{
    // Made once per call and shared by all rows, outside both loops.
    const DateCoding::CldrDateFormat dates = DateCoding::CldrDateFormat::mediumDate(DateCoding::CldrDateFormat::currentLocaleId());
    QVariantList groups;
    for (const BoardSection &section : m_board.entriesByTheme()) {
        // A section without a theme has no id, so it borrows a fixed key under which toggleGroup
        // can still find it.
        const QString key = section.theme ? section.theme->id : unsortedKey;
        const bool isExpanded = m_expanded.contains(key);
        QVariantList entries;
        // Collapsed groups skip the task lookup and date formatting and return an empty entries
        // list; their count below still gives the full number.
        if (isExpanded) {
            for (const BoardEntry &entry : section.entries) {
                QStringList tasks;
                for (const BoardTask &task : m_board.openTasksForEntry(entry.id))
                    tasks.append(task.title);
                entries.append(QVariantMap{{u"id"_s, entry.id},
                                           {u"title"_s, entry.title},
                                           {u"dateText"_s, entry.timestamp ? dates.format(*entry.timestamp) : QString()},
                                           {u"tasks"_s, tasks}});
            }
        }
        groups.append(QVariantMap{
            {u"key"_s, key},
            {u"title"_s, section.theme ? section.theme->name : u"Unsorted"_s},
            {u"emoji"_s, section.theme ? section.theme->emoji.value_or(QString()) : QString()},
            {u"contextLabel"_s, section.theme ? section.theme->contextLabel.value_or(QString()) : QString()},
            {u"count"_s, int(section.entries.size())},
            {u"expanded"_s, isExpanded},
            {u"entries"_s, entries}});
    }
    return groups;
}

QVariantList MacBoardTreeLensState::standaloneTasks() const
{
    QVariantList tasks;
    for (const BoardTask &task : m_board.openStandaloneTasks())
        tasks.append(QVariantMap{{u"id"_s, task.id}, {u"title"_s, task.title}});
    return tasks;
}

void MacBoardTreeLensState::toggleGroup(const QString &key)
{
    // remove returns false when the key was absent, so a single lookup tells closing from opening.
    if (!m_expanded.remove(key))
        m_expanded.insert(key);
    Q_EMIT changed();
}

void MacBoardTreeLensState::selectEntry(const QString &entryId)
{
    Q_EMIT entrySelected(entryId);
}

} // namespace quorvel
