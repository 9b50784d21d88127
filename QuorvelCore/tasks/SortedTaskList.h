#pragma once

#include "notes/JournalTask.h"
#include "tasks/TaskListOrder.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QUuid>

#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

// One change of the task store's list, for observers that follow it row by row (a list model).
struct TaskListChange
{
    enum class Kind {
        reset,    // anything may have changed: read the list again
        updated,  // the task at `index` changed in place
        inserted, // a task was put at `index`
        removed,  // the task at `index` was taken out
        moved,    // the task at `index` went to `to` (its index once it is there)
    };
    Kind kind = Kind::reset;
    qsizetype index = -1;
    qsizetype to = -1;

    friend bool operator==(const TaskListChange &, const TaskListChange &) = default;
};

// The task store's list. Reads like a list of tasks in list order; each task is held once at a fixed
// address, so putting a task in its place shifts pointers, not task values, and finding a task is a
// look-up and a binary search, not a walk through the list.
//
// Changes are the store's: a task changed in place, added or put back stays where it is, "unplaced",
// until place() puts every unplaced task where the list order wants it. Between those, the other
// tasks are in order and each task remembers the key it was placed by, so the list can still be
// searched.
class SortedTaskList
{
    struct Entry;

public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = JournalTask;
        using difference_type = std::ptrdiff_t;
        using pointer = const JournalTask *;
        using reference = const JournalTask &;

        const_iterator() = default;
        reference operator*() const { return (*m_at)->task; }
        pointer operator->() const { return &(*m_at)->task; }
        reference operator[](difference_type n) const { return m_at[n]->task; }
        const_iterator &operator++() { ++m_at; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++m_at; return was; }
        const_iterator &operator--() { --m_at; return *this; }
        const_iterator operator--(int) { const_iterator was = *this; --m_at; return was; }
        const_iterator &operator+=(difference_type n) { m_at += n; return *this; }
        const_iterator &operator-=(difference_type n) { m_at -= n; return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator &a, const const_iterator &b) { return a.m_at - b.m_at; }
        friend bool operator==(const const_iterator &, const const_iterator &) = default;
        friend auto operator<=>(const const_iterator &, const const_iterator &) = default;

    private:
        friend class SortedTaskList;
        explicit const_iterator(std::vector<Entry *>::const_iterator at) : m_at(at) {}
        std::vector<Entry *>::const_iterator m_at;
    };
    using iterator = const_iterator;
    using value_type = JournalTask;

    SortedTaskList();
    ~SortedTaskList();
    SortedTaskList(const SortedTaskList &) = delete;
    SortedTaskList &operator=(const SortedTaskList &) = delete;

    qsizetype size() const { return qsizetype(m_order.size()); }
    bool isEmpty() const { return m_order.empty(); }
    bool empty() const { return m_order.empty(); }
    const JournalTask &at(qsizetype index) const { return m_order[std::size_t(index)]->task; }
    const JournalTask &operator[](qsizetype index) const { return at(index); }
    const JournalTask &first() const { return at(0); }
    const JournalTask &last() const { return at(size() - 1); }
    const_iterator begin() const { return const_iterator(m_order.cbegin()); }
    const_iterator end() const { return const_iterator(m_order.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    QList<JournalTask> toList() const;

    // Position of the first task with that id, or -1.
    qsizetype indexOf(const QUuid &taskId) const;

    // The whole list anew, sorted in list order (stable); every task placed.
    void assign(QList<JournalTask> tasks);
    // The task at `index` for a change in place; it becomes unplaced. Its id must stay.
    JournalTask &edit(qsizetype index);
    // Adds an unplaced task at the end, or at `index`.
    void append(JournalTask task);
    void insert(qsizetype index, JournalTask task);
    JournalTask takeAt(qsizetype index);
    // Removes every task with that id; answers how many went.
    qsizetype removeAll(const QUuid &taskId);

    // Puts every unplaced task where the list order wants it, exactly as a stable sort of the whole
    // list would. Nothing when the sequence of ids stays the same.
    std::optional<TaskListChange> place();

    // The open to-do tasks whose scheduled day is the UTC day starting at `day` (but `except`), in list
    // order.
    QList<JournalTask> openTodoTasksOfDay(const QDateTime &day, const std::optional<QUuid> &except) const;

private:
    // Where an unplaced task sits relative to the keys around it: placed tasks by their own key, added
    // ones after everything, put-back ones by a neighbour's.
    enum class Band { byKey, afterAll };
    struct Placing
    {
        Band band = Band::byKey;
        TaskOrderKey key;
        bool operator<(const Placing &other) const
        {
            if (band != other.band)
                return band < other.band;
            return band == Band::byKey && key < other.key;
        }
    };
    struct Entry
    {
        JournalTask task;
        Placing placing;
        bool unplaced = false;
        // Entries of a whole list live in one block; those added later are allocated one by one.
        bool ownAllocation = false;
    };

    qsizetype indexOfEntry(const Entry *entry) const;
    void adopt(Entry *entry);
    void forget(const Entry *entry);
    void markUnplaced(Entry *entry);
    std::optional<TaskListChange> placeByFullSort();
    std::optional<TaskListChange> placeOne(Entry *entry);
    std::optional<TaskListChange> placeSeveral();

    void clear();

    void release(Entry *entry);

    // The entries in list order, in `m_block` (from the last assign) or allocated on their own.
    std::vector<Entry *> m_order;
    std::unique_ptr<Entry[]> m_block;
    // Qt's own hash of a QUuid mixes only some of its bytes, so ids that differ elsewhere (numbered
    // ones) pile up in one place of the table; this key hashes all sixteen.
    struct IdKey
    {
        QUuid id;
        friend bool operator==(const IdKey &, const IdKey &) = default;
        friend size_t qHash(const IdKey &key, size_t seed) noexcept { return qHashBits(&key.id, sizeof key.id, seed); }
    };

    // One entry per id while ids are unique; once a second task with a known id comes, `m_repeatedIds`
    // sends every look-up and placing down the plain paths until the list is assigned anew.
    QHash<IdKey, Entry *> m_byId;
    bool m_repeatedIds = false;
    std::vector<Entry *> m_unplaced;
};

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::TaskListChange)
