/*
 * Keeps journal tasks in list order as a vector of pointers to entries with fixed addresses,
 * beside a hash from id to entry and a list of entries waiting for their place. assign() sorts a
 * whole list at once; edit(), append() and insert() mark an entry unplaced, and a later place()
 * moves it and reports the change. Until then its placing still fits its position, so
 * indexOfEntry() and openTodoTasksOfDay() can search by halves. A second entry with a known id
 * switches look-ups to plain walks and placing to a full sort until clear() runs.
 */
#include "tasks/SortedTaskList.h"

#include "tasks/TaskDateBucket.h"

#include <algorithm>

namespace quorvel {

SortedTaskList::SortedTaskList() = default;

SortedTaskList::~SortedTaskList()
{
    clear();
}

void SortedTaskList::release(Entry *entry)
{
    // An entry inside the block cannot be deleted singly, so its task is blanked to let go of the
    // data before the block itself is freed.
    if (entry->ownAllocation)
        delete entry;
    else
        entry->task = JournalTask(); // its place in the block goes with the block
}

void SortedTaskList::clear()
{
    // The flag is read from block entries too, so this loop has to run before m_block is reset.
    for (Entry *entry : m_order) {
        if (entry->ownAllocation)
            delete entry;
    }
    m_order.clear();
    m_block.reset();
    m_byId.clear();
    m_unplaced.clear();
    m_repeatedIds = false;
}

QList<JournalTask> SortedTaskList::toList() const
{
    QList<JournalTask> tasks;
    tasks.reserve(size());
    for (const Entry *entry : m_order)
        tasks.append(entry->task);
    return tasks;
}

qsizetype SortedTaskList::indexOf(const QUuid &taskId) const
{
    if (!m_repeatedIds) {
        // An unknown id gives a null pointer here, which becomes -1.
        const Entry *entry = m_byId.value(IdKey{taskId});
        return entry ? indexOfEntry(entry) : -1;
    }
    // With repeated ids the hash knows one entry per id at most, and a later insert may have put
    // another in front of it, so a walk finds the first.
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        if (m_order[i]->task.id == taskId)
            return qsizetype(i);
    }
    return -1;
}

// Needs the placing the entry had when it took its position; callers ask before they give it a new
// one. Answers -1 when the entry is not in the list.
qsizetype SortedTaskList::indexOfEntry(const Entry *entry) const
{
    if (!m_repeatedIds) {
        // The placing keys never decrease along the list, so the entry is among those equal to its own.
        auto at = std::lower_bound(m_order.cbegin(), m_order.cend(), entry->placing,
                                   [](const Entry *candidate, const Placing &placing) { return candidate->placing < placing; });
        // Entries can share a placing: two appended tasks are both afterAll, and an inserted one
        // copies its neighbour's. The address tells them apart.
        for (; at != m_order.cend() && !(entry->placing < (*at)->placing); ++at) {
            if (*at == entry)
                return qsizetype(at - m_order.cbegin());
        }
    }
    const auto found = std::find(m_order.cbegin(), m_order.cend(), entry);
    return found == m_order.cend() ? -1 : qsizetype(found - m_order.cbegin());
}

void SortedTaskList::adopt(Entry *entry)
{
    // A new id gets a null slot from operator[], which the entry then fills. If another entry
    // holds the slot it stays there, and the flag is raised instead.
    Entry *&known = m_byId[IdKey{entry->task.id}];
    if (known && known != entry)
        m_repeatedIds = true;
    else
        known = entry;
}

// Has to run while the entry still has its id and before release(), or the hash and m_unplaced
// would keep a pointer to a deleted entry.
void SortedTaskList::forget(const Entry *entry)
{
    const auto known = m_byId.constFind(IdKey{entry->task.id});
    // With repeated ids the slot may belong to another entry, which must stay.
    if (known != m_byId.cend() && *known == entry)
        m_byId.erase(known);
    if (entry->unplaced)
        m_unplaced.erase(std::find(m_unplaced.begin(), m_unplaced.end(), entry));
}

void SortedTaskList::markUnplaced(Entry *entry)
{
    // Keeps an entry in m_unplaced just once however often it is edited; place() relies on that
    // count to choose placeOne().
    if (entry->unplaced)
        return;
    entry->unplaced = true;
    m_unplaced.push_back(entry);
}

void SortedTaskList::assign(QList<JournalTask> tasks)
{
    clear();
    const std::size_t count = std::size_t(tasks.size());
    // Keys are worked out once per task, before the tasks are moved away, rather than at each
    // comparison.
    std::vector<TaskOrderKey> keys;
    keys.reserve(count);
    for (const JournalTask &task : std::as_const(tasks))
        keys.push_back(TaskOrderKey::of(task));
    std::vector<std::size_t> positions(count);
    for (std::size_t i = 0; i < count; ++i)
        positions[i] = i;
    // Sorts positions, not tasks: for keys 30, 10, 20 the positions become 1, 2, 0, so entry 0
    // takes tasks[1]. Each position occurs once, so no task is moved from twice.
    std::stable_sort(positions.begin(), positions.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

    // The block is made at its full size and does not grow, so the pointers in m_order and m_byId
    // stay valid.
    m_block = std::make_unique<Entry[]>(count);
    m_order.reserve(count);
    m_byId.reserve(qsizetype(count));
    for (std::size_t k = 0; k < count; ++k) {
        Entry *entry = &m_block[k];
        entry->task = std::move(tasks[qsizetype(positions[k])]);
        entry->placing.key = keys[positions[k]];
        m_order.push_back(entry);
        adopt(entry);
    }
}

// The index must lie within the list. The entry keeps its old placing, so searches still work
// after the caller changes the task, until place() gives it a new one.
JournalTask &SortedTaskList::edit(qsizetype index)
{
    Entry *entry = m_order[std::size_t(index)];
    markUnplaced(entry);
    return entry->task;
}

void SortedTaskList::append(JournalTask task)
{
    // Starts with unplaced false, so that markUnplaced() below does not return early and skip the
    // registration.
    auto *entry = new Entry{std::move(task), {Band::afterAll, {}}, false, true};
    m_order.push_back(entry);
    adopt(entry);
    markUnplaced(entry);
}

void SortedTaskList::insert(qsizetype index, JournalTask task)
{
    auto *entry = new Entry{std::move(task), {}, false, true};
    // A neighbour's placing keeps the placings in order wherever the task lands.
    if (index > 0)
        entry->placing = m_order[std::size_t(index - 1)]->placing;
    else if (!m_order.empty())
        entry->placing = m_order.front()->placing;
    else
        entry->placing.key = TaskOrderKey::of(entry->task);
    m_order.insert(m_order.begin() + index, entry);
    adopt(entry);
    markUnplaced(entry);
}

JournalTask SortedTaskList::takeAt(qsizetype index)
{
    // The order matters: forget() reads the id and drops the other pointers, the task is moved
    // out, and only then may release() delete the entry.
    Entry *entry = m_order[std::size_t(index)];
    forget(entry);
    m_order.erase(m_order.begin() + index);
    JournalTask task = std::move(entry->task);
    release(entry);
    return task;
}

qsizetype SortedTaskList::removeAll(const QUuid &taskId)
{
    qsizetype removed = 0;
    for (std::size_t i = 0; i < m_order.size();) {
        if (m_order[i]->task.id != taskId) {
            ++i;
            continue;
        }
        // The next entry slides into position i, so i stays. Removing X from X, X, Y takes index 0
        // twice and then steps past Y.
        takeAt(qsizetype(i));
        ++removed;
    }
    return removed;
}

std::optional<TaskListChange> SortedTaskList::place()
{
    if (m_unplaced.empty())
        return std::nullopt;
    if (m_repeatedIds)
        return placeByFullSort();
    if (m_unplaced.size() == 1)
        return placeOne(m_unplaced.front());
    return placeSeveral();
}

// The whole list through the stable sort, as the order was always kept: for lists with repeated ids,
// whose order a sort of ids alone decides.
std::optional<TaskListChange> SortedTaskList::placeByFullSort()
{
    std::vector<TaskOrderKey> keys;
    keys.reserve(m_order.size());
    for (const Entry *entry : m_order)
        keys.push_back(TaskOrderKey::of(entry->task));
    std::vector<std::size_t> positions(m_order.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = i;
    std::stable_sort(positions.begin(), positions.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    for (Entry *entry : m_unplaced)
        entry->unplaced = false;
    m_unplaced.clear();
    // Compares ids, not entries: when equal ids merely swap, the sequence counts as unchanged and
    // m_order is left alone.
    bool sameIds = true;
    for (std::size_t k = 0; k < positions.size() && sameIds; ++k)
        sameIds = m_order[positions[k]]->task.id == m_order[k]->task.id;
    if (!sameIds) {
        std::vector<Entry *> sorted;
        sorted.reserve(m_order.size());
        for (const std::size_t from : positions)
            sorted.push_back(m_order[from]);
        m_order = std::move(sorted);
    }
    // Runs even when nothing moved, since an edit can change a key without changing the order.
    for (Entry *entry : m_order)
        entry->placing = Placing{Band::byKey, TaskOrderKey::of(entry->task)};
    if (sameIds)
        return std::nullopt;
    return TaskListChange{TaskListChange::Kind::reset};
}

// The usual case: one task changed; the rest is in order, so a binary search finds its place.
std::optional<TaskListChange> SortedTaskList::placeOne(Entry *entry)
{
    const qsizetype from = indexOfEntry(entry);
    const TaskOrderKey key = TaskOrderKey::of(entry->task);
    // Views the list as if the entry were taken out: with from = 1 in four entries, 0, 1, 2 map to
    // 0, 2, 3. The position found is therefore the entry's final index.
    const auto otherAt = [this, from](qsizetype k) { return m_order[std::size_t(k < from ? k : k + 1)]; };
    qsizetype low = 0;
    qsizetype high = size() - 1;
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (otherAt(middle)->placing.key < key)
            low = middle + 1;
        else
            high = middle;
    }
    const qsizetype to = low;
    // Checked before anything is changed, so the full sort starts from the untouched list and
    // flags.
    if (to < size() - 1 && !(key < otherAt(to)->placing.key))
        return placeByFullSort(); // an equal key: only with a repeated id
    entry->placing = Placing{Band::byKey, key};
    entry->unplaced = false;
    m_unplaced.clear();
    if (to == from)
        return std::nullopt;
    // Rotating shifts only the pointers between the two positions. Moving B to the end of A, B, C,
    // D has from = 1 and to = 3 and gives A, C, D, B.
    const auto begin = m_order.begin();
    if (to < from)
        std::rotate(begin + to, begin + from, begin + from + 1);
    else
        std::rotate(begin + from, begin + from + 1, begin + to + 1);
    return TaskListChange{TaskListChange::Kind::moved, from, to};
}

// Several tasks changed: the others stay in order and each changed one goes in by binary search.
std::optional<TaskListChange> SortedTaskList::placeSeveral()
{
    const std::vector<Entry *> before = m_order;
    std::vector<Entry *> placed;
    std::vector<Entry *> waiting;
    placed.reserve(m_order.size());
    for (Entry *entry : m_order)
        (entry->unplaced ? waiting : placed).push_back(entry);
    for (Entry *entry : waiting) {
        const TaskOrderKey key = TaskOrderKey::of(entry->task);
        const auto at = std::lower_bound(placed.begin(), placed.end(), key,
                                         [](const Entry *candidate, const TaskOrderKey &k) { return candidate->placing.key < k; });
        // Leaving here midway is possible because m_order and m_unplaced are still as they were,
        // and the full sort rewrites every placing.
        if (at != placed.end() && !(key < (*at)->placing.key))
            return placeByFullSort();
        // Set before the entry goes in, because the next search compares against it.
        entry->placing = Placing{Band::byKey, key};
        placed.insert(at, entry);
    }
    for (Entry *entry : waiting)
        entry->unplaced = false;
    m_unplaced.clear();
    if (placed == before)
        return std::nullopt;
    m_order = std::move(placed);
    return TaskListChange{TaskListChange::Kind::reset};
}

QList<JournalTask> SortedTaskList::openTodoTasksOfDay(const QDateTime &day, const std::optional<QUuid> &except) const
{
    // Tests the task's present values, not its placing. An empty `except` equals no id and so
    // leaves nothing out.
    const auto wanted = [&day, &except](const JournalTask &task) {
        return task.id != except && task.addedToTodoList && !task.isCompleted
            && TaskDateBuckets::startOfUtcDay(task.scheduledDate) == day;
    };
    QList<JournalTask> tasks;
    if (m_repeatedIds || !day.isValid() || TaskDateBuckets::startOfUtcDay(day) != day) {
        for (const Entry *entry : m_order) {
            if (wanted(entry->task))
                tasks.append(entry->task);
        }
        sortInListOrder(tasks);
        return tasks;
    }
    // Open tasks come first, by day: the day's placed tasks stand together. Unplaced tasks may have
    // moved into the day since they were placed, so they are looked at one by one.
    const qint64 dayStart = day.toMSecsSinceEpoch();
    // The range is half-open: for a day starting at 0 it ends at 86400000, and a task at exactly
    // that instant belongs to the next day.
    const qint64 dayEnd = dayStart + 24 * 60 * 60 * 1000;
    const auto openBefore = [](qint64 instant) {
        return [instant](const Entry *entry) {
            return entry->placing.band == Band::byKey && !entry->placing.key.completed
                && entry->placing.key.scheduledMs < instant;
        };
    };
    const auto first = std::partition_point(m_order.cbegin(), m_order.cend(), openBefore(dayStart));
    const auto last = std::partition_point(first, m_order.cend(), openBefore(dayEnd));
    std::vector<qsizetype> candidates;
    for (auto at = first; at != last; ++at)
        candidates.push_back(qsizetype(at - m_order.cbegin()));
    for (const Entry *entry : m_unplaced)
        candidates.push_back(indexOfEntry(entry));
    // A task edited within its day is found both by range and as unplaced; sorting brings the
    // equal indexes together so that it is listed once.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (const qsizetype index : candidates) {
        if (wanted(at(index)))
            tasks.append(at(index));
    }
    // Still needed, as unplaced tasks may stand away from where their present values belong.
    sortInListOrder(tasks);
    return tasks;
}

} // namespace quorvel
