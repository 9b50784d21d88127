#pragma once

#include "notes/ContentTypeFilter.h"
#include "notes/JournalEntry.h"
#include "notes/JournalTask.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace quorvel {

class Preferences;

// What the notes filter reads of a list of notes, worked out once per load or change of that list so
// that a keystroke neither lower-cases, copies nor hashes anything per note: the lower-cased searched
// texts back to back, which characters and character pairs each note holds (to skip notes that cannot
// match without reading their text), and each note's tags as small numbers. Only valid for the list it
// was built from, in that order.
class NoteFilterIndex
{
public:
    // What a search looks through: the notes filter's fields each on its own (text, AI summary, every
    // tag), or the notes list's one text per note (title, text, AI summary, live summary and the tags,
    // joined by blanks, so a query may run across two of them).
    enum class Searched { separateFields, joinedListText };

    NoteFilterIndex() = default;
    explicit NoteFilterIndex(const QList<JournalEntry> &entries, Searched searched = Searched::separateFields);

    // The number of notes it was built from.
    qsizetype size() const { return m_notes.empty() ? 0 : qsizetype(m_notes.size()) - 1; }

    // Positions of the notes whose searched text holds `searchText` lower-cased; every note for an empty one.
    QList<qsizetype> notesHolding(const QString &searchText) const;

private:
    friend class FilterState;

    struct Query;
    Query query(const QString &searchText) const;
    bool holds(qsizetype at, const Query &query) const;

    // Bits of characters and of adjacent character pairs; ASCII characters have a bit of their own.
    using Mask = std::array<std::uint64_t, 4>;
    struct Note
    {
        std::uint32_t firstField = 0;
        std::uint32_t firstTag = 0;
        Mask characters{};
        Mask pairs{};
    };

    // Fields of note n are m_fieldEnds[m_notes[n].firstField .. m_notes[n + 1].firstField), each ending
    // where the next begins in m_text.
    std::vector<Note> m_notes;
    std::vector<std::uint32_t> m_fieldEnds;
    QString m_text;
    std::vector<int> m_tags;
    QHash<QString, int> m_tagNumbers;
};

// The filter of the notes and tasks lists. Lives on the user-interface thread. Every assignment
// announces itself twice: `filterChanged()` to whoever watches the whole filter, and the field's own
// signal with its new value; both fire even when the value did not change. Only `mineOnly` is
// remembered (preference "actionsMineOnly"); everything else starts empty on every launch.
class FilterState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QSet<QString> selectedTags READ selectedTags WRITE setSelectedTags NOTIFY selectedTagsChanged)
    Q_PROPERTY(QSet<QUuid> selectedProjectIds READ selectedProjectIds WRITE setSelectedProjectIds NOTIFY
                   selectedProjectIdsChanged)
    Q_PROPERTY(QSet<QUuid> selectedThemeIds READ selectedThemeIds WRITE setSelectedThemeIds NOTIFY
                   selectedThemeIdsChanged)
    Q_PROPERTY(QSet<QUuid> hiddenProjectIds READ hiddenProjectIds WRITE setHiddenProjectIds NOTIFY
                   hiddenProjectIdsChanged)
    Q_PROPERTY(std::optional<quorvel::TaskPriority> selectedPriority READ selectedPriority WRITE setPriority NOTIFY
                   selectedPriorityChanged)
    Q_PROPERTY(bool mineOnly READ mineOnly WRITE setMineOnly NOTIFY mineOnlyChanged)
    Q_PROPERTY(std::optional<QDateTime> startDate READ startDate WRITE setStartDate NOTIFY startDateChanged)
    Q_PROPERTY(std::optional<QDateTime> endDate READ endDate WRITE setEndDate NOTIFY endDateChanged)
    Q_PROPERTY(quorvel::ContentTypeFilter contentType READ contentType WRITE setContentType NOTIFY contentTypeChanged)
    Q_PROPERTY(bool hasActiveFilters READ hasActiveFilters NOTIFY filterChanged)
    Q_PROPERTY(int activeFilterCount READ activeFilterCount NOTIFY filterChanged)

public:
    // Reads "actionsMineOnly" once (false when never stored); writes nothing.
    explicit FilterState(Preferences &preferences, QObject *parent = nullptr);

    // The application's one filter, on the user's standard preferences; made on first use.
    static FilterState &shared();

    QString searchText() const { return m_searchText; }
    QSet<QString> selectedTags() const { return m_selectedTags; }
    QSet<QUuid> selectedProjectIds() const { return m_selectedProjectIds; }
    QSet<QUuid> selectedThemeIds() const { return m_selectedThemeIds; }
    QSet<QUuid> hiddenProjectIds() const { return m_hiddenProjectIds; }
    std::optional<TaskPriority> selectedPriority() const { return m_selectedPriority; }
    bool mineOnly() const { return m_mineOnly; }
    std::optional<QDateTime> startDate() const { return m_startDate; }
    std::optional<QDateTime> endDate() const { return m_endDate; }
    ContentTypeFilter contentType() const { return m_contentType; }

    void setSearchText(const QString &text);
    void setSelectedTags(const QSet<QString> &tags);
    void setSelectedProjectIds(const QSet<QUuid> &ids);
    void setSelectedThemeIds(const QSet<QUuid> &ids);
    void setHiddenProjectIds(const QSet<QUuid> &ids);
    void setPriority(std::optional<TaskPriority> priority);
    // Stores the value under "actionsMineOnly" right after the assignment.
    void setMineOnly(bool mineOnly);
    void setStartDate(std::optional<QDateTime> date);
    void setEndDate(std::optional<QDateTime> date);
    void setContentType(ContentTypeFilter contentType);

    // Hidden projects and mine-only are views, not filters: they neither activate nor count.
    bool hasActiveFilters() const;
    // A date range counts once, each selected tag, project and folder once.
    int activeFilterCount() const;

    // Resets everything but the hidden projects, and stores mine-only as false.
    Q_INVOKABLE void clearAll();
    Q_INVOKABLE void clearSearch();
    // Adds the tag, or removes it when present (exact text).
    Q_INVOKABLE void toggleTag(const QString &tag);

    // The notes that pass search, tags, projects, folders and dates, in input order.
    QList<JournalEntry> filterEntries(const QList<JournalEntry> &entries) const;
    // The same with an index built from `entries`: what a list filtering on every keystroke calls.
    QList<JournalEntry> filterEntries(const QList<JournalEntry> &entries, const NoteFilterIndex &index) const;
    // The same test as positions in `entries`: list models filter per keystroke without copying notes.
    QList<qsizetype> passingEntryIndexes(const QList<JournalEntry> &entries) const;
    QList<qsizetype> passingEntryIndexes(const QList<JournalEntry> &entries, const NoteFilterIndex &index) const;
    // The tasks that pass search, priority, mine-only, projects, folders and dates, in input order.
    // `entries` are the notes the tasks may belong to: a task without a project of its own takes its
    // note's, and its folder is always its note's.
    QList<JournalTask> filterTasks(const QList<JournalTask> &tasks, const QList<JournalEntry> &entries,
                                   const std::optional<QUuid> &currentUserId) const;

Q_SIGNALS:
    void filterChanged();
    void searchTextChanged(const QString &searchText);
    void selectedTagsChanged(const QSet<QString> &selectedTags);
    void selectedProjectIdsChanged(const QSet<QUuid> &selectedProjectIds);
    void selectedThemeIdsChanged(const QSet<QUuid> &selectedThemeIds);
    void hiddenProjectIdsChanged(const QSet<QUuid> &hiddenProjectIds);
    void selectedPriorityChanged(std::optional<quorvel::TaskPriority> selectedPriority);
    void mineOnlyChanged(bool mineOnly);
    void startDateChanged(std::optional<QDateTime> startDate);
    void endDateChanged(std::optional<QDateTime> endDate);
    void contentTypeChanged(quorvel::ContentTypeFilter contentType);

private:
    void storeMineOnly(bool value);

    Preferences &m_preferences;
    QString m_searchText;
    QSet<QString> m_selectedTags;
    QSet<QUuid> m_selectedProjectIds;
    QSet<QUuid> m_selectedThemeIds;
    QSet<QUuid> m_hiddenProjectIds;
    std::optional<TaskPriority> m_selectedPriority;
    bool m_mineOnly = false;
    std::optional<QDateTime> m_startDate;
    std::optional<QDateTime> m_endDate;
    ContentTypeFilter m_contentType = ContentTypeFilter::all;
};

} // namespace quorvel
