#include "notes/FilterState.h"

#include "notes/TaskOwnership.h"
#include "preferences/SettingsPreferences.h"
#include "support/CoreDefaults.h"
#include "support/TextRules.h"

#include <QtCore/QHash>
#include <QtCore/QStringView>

#include <unicode/ustring.h>

#include <vector>

namespace quorvel {

namespace {

// The search compares lower-cased texts with a plain substring test: no locale, no word boundaries.
// It runs over every loaded note on each keystroke, so ASCII text (where lower-casing is the ASCII
// mapping) skips the full Unicode mapping and its copy of the text.
class SearchQuery
{
public:
    explicit SearchQuery(const QString &searchText)
        : m_query(lowerCased(searchText)), m_queryIsAscii(QtPrivate::isAscii(m_query))
    {
    }

    bool isActive() const { return !m_query.isEmpty(); }

    bool isFoundIn(QStringView text) const
    {
        if (QtPrivate::isAscii(text))
            return m_queryIsAscii && asciiContainsLowered(text);
        return loweredContains(text);
    }

private:
    static char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

    // `text` is ASCII and the query ASCII lower case: lower-casing the text is per character.
    bool asciiContainsLowered(QStringView text) const
    {
        const qsizetype needleLength = m_query.size();
        const char16_t *needle = reinterpret_cast<const char16_t *>(m_query.utf16());
        const char16_t *haystack = reinterpret_cast<const char16_t *>(text.utf16());
        const char16_t first = needle[0];
        for (qsizetype at = 0, last = text.size() - needleLength; at <= last; ++at) {
            if (asciiLower(haystack[at]) != first)
                continue;
            qsizetype matched = 1;
            while (matched < needleLength && asciiLower(haystack[at + matched]) == needle[matched])
                ++matched;
            if (matched == needleLength)
                return true;
        }
        return false;
    }

    // The same root-locale full lower-casing as lowerCased(), into a reused buffer instead of a new
    // string per note.
    bool loweredContains(QStringView text) const
    {
        thread_local std::vector<UChar> buffer;
        const auto source = reinterpret_cast<const UChar *>(text.utf16());
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = u_strToLower(buffer.data(), int32_t(buffer.size()), source, int32_t(text.size()), "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            buffer.resize(size_t(length) + 64);
            status = U_ZERO_ERROR;
            length = u_strToLower(buffer.data(), int32_t(buffer.size()), source, int32_t(text.size()), "", &status);
        }
        if (U_FAILURE(status))
            return lowerCased(text).contains(m_query);
        return QStringView(buffer.data(), length).contains(m_query);
    }

    QString m_query;
    bool m_queryIsAscii;
};

// Selected projects win over hidden ones; items without a project pass the hidden test.
bool passesProjects(const std::optional<QUuid> &project, const QSet<QUuid> &selected, const QSet<QUuid> &hidden)
{
    if (!selected.isEmpty())
        return project && selected.contains(*project);
    if (!hidden.isEmpty())
        return !(project && hidden.contains(*project));
    return true;
}

bool passesDates(const QDateTime &date, const std::optional<QDateTime> &start, const std::optional<QDateTime> &end)
{
    if (start && date < *start)
        return false;
    if (end && date > *end)
        return false;
    return true;
}

} // namespace

FilterState::FilterState(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_mineOnly(preferences.boolValue(FilterStateKeys::mineOnly).value_or(false))
{
}

FilterState &FilterState::shared()
{
    static FilterState *instance = new FilterState(SettingsPreferences::standard());
    return *instance;
}

void FilterState::setSearchText(const QString &text)
{
    m_searchText = text;
    Q_EMIT filterChanged();
    Q_EMIT searchTextChanged(m_searchText);
}

void FilterState::setSelectedTags(const QSet<QString> &tags)
{
    m_selectedTags = tags;
    Q_EMIT filterChanged();
    Q_EMIT selectedTagsChanged(m_selectedTags);
}

void FilterState::setSelectedProjectIds(const QSet<QUuid> &ids)
{
    m_selectedProjectIds = ids;
    Q_EMIT filterChanged();
    Q_EMIT selectedProjectIdsChanged(m_selectedProjectIds);
}

void FilterState::setSelectedThemeIds(const QSet<QUuid> &ids)
{
    m_selectedThemeIds = ids;
    Q_EMIT filterChanged();
    Q_EMIT selectedThemeIdsChanged(m_selectedThemeIds);
}

void FilterState::setHiddenProjectIds(const QSet<QUuid> &ids)
{
    m_hiddenProjectIds = ids;
    Q_EMIT filterChanged();
    Q_EMIT hiddenProjectIdsChanged(m_hiddenProjectIds);
}

void FilterState::setPriority(std::optional<TaskPriority> priority)
{
    m_selectedPriority = priority;
    Q_EMIT filterChanged();
    Q_EMIT selectedPriorityChanged(m_selectedPriority);
}

void FilterState::setMineOnly(bool mineOnly)
{
    m_mineOnly = mineOnly;
    storeMineOnly(m_mineOnly);
    Q_EMIT filterChanged();
    Q_EMIT mineOnlyChanged(m_mineOnly);
}

void FilterState::setStartDate(std::optional<QDateTime> date)
{
    m_startDate = std::move(date);
    Q_EMIT filterChanged();
    Q_EMIT startDateChanged(m_startDate);
}

void FilterState::setEndDate(std::optional<QDateTime> date)
{
    m_endDate = std::move(date);
    Q_EMIT filterChanged();
    Q_EMIT endDateChanged(m_endDate);
}

void FilterState::setContentType(ContentTypeFilter contentType)
{
    m_contentType = contentType;
    Q_EMIT filterChanged();
    Q_EMIT contentTypeChanged(m_contentType);
}

bool FilterState::hasActiveFilters() const
{
    return !m_searchText.isEmpty() || !m_selectedTags.isEmpty() || !m_selectedProjectIds.isEmpty()
        || !m_selectedThemeIds.isEmpty() || m_selectedPriority || m_startDate || m_endDate
        || m_contentType != ContentTypeFilter::all;
}

int FilterState::activeFilterCount() const
{
    int count = 0;
    if (!m_searchText.isEmpty())
        ++count;
    count += int(m_selectedTags.size() + m_selectedProjectIds.size() + m_selectedThemeIds.size());
    if (m_selectedPriority)
        ++count;
    if (m_startDate || m_endDate)
        ++count;
    if (m_contentType != ContentTypeFilter::all)
        ++count;
    return count;
}

void FilterState::clearAll()
{
    setSearchText(QString());
    setSelectedTags({});
    setSelectedProjectIds({});
    setSelectedThemeIds({});
    setPriority(std::nullopt);
    setStartDate(std::nullopt);
    setEndDate(std::nullopt);
    setContentType(ContentTypeFilter::all);
    setMineOnly(false);
    storeMineOnly(false);
}

void FilterState::clearSearch()
{
    setSearchText(QString());
}

void FilterState::toggleTag(const QString &tag)
{
    QSet<QString> tags = m_selectedTags;
    if (!tags.remove(tag))
        tags.insert(tag);
    setSelectedTags(tags);
}

void FilterState::storeMineOnly(bool value)
{
    m_preferences.setBool(FilterStateKeys::mineOnly, value);
}

QList<qsizetype> FilterState::passingEntryIndexes(const QList<JournalEntry> &entries) const
{
    const SearchQuery query(m_searchText);
    QList<qsizetype> passing;
    passing.reserve(entries.size());
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const JournalEntry &entry = entries.at(index);
        if (query.isActive()) {
            const bool found = query.isFoundIn(entry.rawContent)
                || (entry.aiSummary && query.isFoundIn(*entry.aiSummary))
                || std::any_of(entry.tags.cbegin(), entry.tags.cend(),
                               [&query](const QString &tag) { return query.isFoundIn(tag); });
            if (!found)
                continue;
        }
        if (!m_selectedTags.isEmpty()
            && std::none_of(entry.tags.cbegin(), entry.tags.cend(),
                            [this](const QString &tag) { return m_selectedTags.contains(tag); }))
            continue;
        if (!passesProjects(entry.projectId, m_selectedProjectIds, m_hiddenProjectIds))
            continue;
        if (!m_selectedThemeIds.isEmpty() && !(entry.themeId && m_selectedThemeIds.contains(*entry.themeId)))
            continue;
        if (!passesDates(entry.timestamp, m_startDate, m_endDate))
            continue;
        passing.append(index);
    }
    return passing;
}

QList<JournalEntry> FilterState::filterEntries(const QList<JournalEntry> &entries) const
{
    const QList<qsizetype> passing = passingEntryIndexes(entries);
    // Nothing filtered out: share the caller's list instead of copying every note.
    if (passing.size() == entries.size())
        return entries;
    QList<JournalEntry> result;
    result.reserve(passing.size());
    for (qsizetype index : passing)
        result.append(entries.at(index));
    return result;
}

QList<JournalTask> FilterState::filterTasks(const QList<JournalTask> &tasks, const QList<JournalEntry> &entries,
                                            const std::optional<QUuid> &currentUserId) const
{
    // One row per note id; should an id come twice, the first note counts.
    QHash<QUuid, QUuid> projectOfEntry;
    QHash<QUuid, QUuid> folderOfEntry;
    for (const JournalEntry &entry : entries) {
        if (entry.projectId && !projectOfEntry.contains(entry.id))
            projectOfEntry.insert(entry.id, *entry.projectId);
        if (entry.themeId && !folderOfEntry.contains(entry.id))
            folderOfEntry.insert(entry.id, *entry.themeId);
    }

    const SearchQuery query(m_searchText);
    QList<JournalTask> result;
    for (const JournalTask &task : tasks) {
        if (query.isActive()
            && !(query.isFoundIn(task.title) || (task.description && query.isFoundIn(*task.description))))
            continue;
        if (m_selectedPriority && task.priority != *m_selectedPriority)
            continue;
        if (m_mineOnly && !isMine(task, currentUserId))
            continue;
        std::optional<QUuid> project = task.projectId;
        if (!project && task.entryId) {
            const auto found = projectOfEntry.constFind(*task.entryId);
            if (found != projectOfEntry.cend())
                project = *found;
        }
        if (!passesProjects(project, m_selectedProjectIds, m_hiddenProjectIds))
            continue;
        if (!m_selectedThemeIds.isEmpty()) {
            if (!task.entryId)
                continue;
            const auto folder = folderOfEntry.constFind(*task.entryId);
            if (folder == folderOfEntry.cend() || !m_selectedThemeIds.contains(*folder))
                continue;
        }
        if (!passesDates(task.scheduledDate, m_startDate, m_endDate))
            continue;
        result.append(task);
    }
    return result;
}

} // namespace quorvel
