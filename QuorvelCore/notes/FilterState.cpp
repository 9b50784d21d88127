/*
 * Decides which notes and tasks a list shows. Setters record the criteria and announce them; the
 * filter methods then test items against that recorded state. Notes go through an index built once
 * from their list: its character bits rule out notes that cannot match, and text is read just for
 * the rest. Project, folder and date criteria are read from the notes themselves. Tasks have no
 * index and are searched directly by SearchQuery. Both paths must lower-case alike, or the same
 * query would match differently in notes and tasks.
 */
#include "notes/FilterState.h"

#include "notes/TaskOwnership.h"
#include "preferences/SettingsPreferences.h"
#include "support/CoreDefaults.h"
#include "support/TextRules.h"

#include <QtCore/QHash>
#include <QtCore/QStringView>

#include <unicode/ustring.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
        // ASCII text stays ASCII when lower-cased, so a query with any other character cannot be
        // in it. The reverse does not hold: the Kelvin sign U+212A lower-cases to a plain "k", so
        // other text takes the full mapping even for an ASCII query.
        if (QtPrivate::isAscii(text))
            return m_queryIsAscii && asciiContainsLowered(text);
        return loweredContains(text);
    }

private:
    static char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

    // `text` is ASCII and the query ASCII lower case: lower-casing the text is per character.
    bool asciiContainsLowered(QStringView text) const
    {
        // The query must not be empty, as its first unit is read unconditionally; filterTasks()
        // asks isActive() first. With a text of 5 units and a query of 2, `last` is 3 and the
        // starts 0 to 3 are tried. A text shorter than the query makes `last` negative and the
        // loop does not run.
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
        // One buffer per thread, kept between calls. It starts empty, so the first call overflows
        // and merely learns the needed length.
        thread_local std::vector<UChar> buffer;
        const auto source = reinterpret_cast<const UChar *>(text.utf16());
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = u_strToLower(buffer.data(), int32_t(buffer.size()), source, int32_t(text.size()), "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // The 64 spare units let slightly longer texts fit later without a second pass: a
            // length of 300 gives 364 units, enough for a text of 350.
            buffer.resize(size_t(length) + 64);
            // ICU functions return at once when handed a failed status, so it must be reset before
            // the retry.
            status = U_ZERO_ERROR;
            length = u_strToLower(buffer.data(), int32_t(buffer.size()), source, int32_t(text.size()), "", &status);
        }
        if (U_FAILURE(status))
            return lowerCased(text).contains(m_query);
        // The view is cut to `length`, because the buffer may still hold the tail of an earlier,
        // longer text.
        return QStringView(buffer.data(), length).contains(m_query);
    }

    // Must stay declared before m_queryIsAscii: members are initialised in this order, and the
    // flag is computed from the finished query.
    QString m_query;
    bool m_queryIsAscii;
};

// Selected projects win over hidden ones; items without a project pass the hidden test.
bool passesProjects(const std::optional<QUuid> &project, const QSet<QUuid> &selected, const QSet<QUuid> &hidden)
{
    // With project A both selected and hidden, items of A pass, and items without a project fail
    // as soon as anything is selected.
    if (!selected.isEmpty())
        return project && selected.contains(*project);
    if (!hidden.isEmpty())
        return !(project && hidden.contains(*project));
    return true;
}

// Both bounds are inclusive, and a missing one leaves its side open.
bool passesDates(const QDateTime &date, const std::optional<QDateTime> &start, const std::optional<QDateTime> &end)
{
    if (start && date < *start)
        return false;
    if (end && date > *end)
        return false;
    return true;
}

using FilterMask = std::array<std::uint64_t, 4>;

// `bit` must be below 256. Bit 97 ("a") lands in word 1 (97 / 64) at position 33.
void setFilterMaskBit(FilterMask &mask, unsigned bit)
{
    mask[bit >> 6] |= std::uint64_t(1) << (bit & 63);
}

// Sets the bits of every character and every adjacent pair of `text`: ASCII characters on bits 0-127
// one to one, other characters hashed onto bits 128-255, pairs hashed onto all 256.
void markFilterMasks(QStringView text, FilterMask &characters, FilterMask &pairs)
{
    // Different characters or pairs may share a hashed bit, so a set bit means "perhaps held" and
    // a clear one "surely not held". Notes and queries must both be marked here, or a note that
    // matches could be ruled out. The shift by 25 leaves 7 bits (0-127), moved up to 128-255; the
    // shift by 24 leaves 8 bits (0-255).
    for (qsizetype at = 0; at < text.size(); ++at) {
        const std::uint32_t unit = text[at].unicode();
        setFilterMaskBit(characters, unit < 128 ? unit : 128 + ((unit * 0x9E3779B1u) >> 25));
        if (at > 0) {
            const std::uint32_t pair = (std::uint32_t(text[at - 1].unicode()) << 16) | unit;
            setFilterMaskBit(pairs, (pair * 0x9E3779B1u) >> 24);
        }
    }
}

// Held bits 0110 and needed bits 0011 share 0010; the xor with 0011 leaves 0001, so a needed bit
// is missing and the result is false.
bool holdsFilterMask(const FilterMask &held, const FilterMask &needed)
{
    // One test over the four words, without a branch per word: a needed bit not held survives the xor.
    return (((held[0] & needed[0]) ^ needed[0]) | ((held[1] & needed[1]) ^ needed[1])
            | ((held[2] & needed[2]) ^ needed[2]) | ((held[3] & needed[3]) ^ needed[3])) == 0;
}

// Lower-cases as the search does: ASCII by the ASCII mapping, anything else by the full Unicode one.
void appendFilterLowerCased(QString &to, QStringView text)
{
    if (!QtPrivate::isAscii(text)) {
        to += lowerCased(text);
        return;
    }
    // The start is noted before appending, so that just the new part is rewritten. The data
    // pointer is fetched after appending, because growing the string may move its buffer.
    const qsizetype from = to.size();
    to += text;
    QChar *lowered = to.data() + from;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = lowered[at].unicode();
        if (c >= u'A' && c <= u'Z')
            lowered[at] = QChar(char16_t(c + 32));
    }
}

// Whether `text` holds `needle` (not empty) unit for unit. Looks for the needle's first and last units
// eight places at a time, as most places match neither.
bool filterTextHolds(QStringView text, QStringView needle)
{
    const qsizetype needleLength = needle.size();
    // Negative when the text is shorter than the needle; both loops are then skipped and the
    // answer is false.
    const qsizetype lastStart = text.size() - needleLength;
    const char16_t *haystack = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *wanted = reinterpret_cast<const char16_t *>(needle.utf16());
    // For one or two units the first and last comparisons cover the whole needle; memcmp over zero
    // bytes then reports equality.
    const size_t middleBytes = needleLength > 2 ? size_t(needleLength - 2) * sizeof(char16_t) : 0;
    const char16_t firstUnit = wanted[0];
    const char16_t lastUnit = wanted[needleLength - 1];
    qsizetype at = 0;
#if defined(__SSE2__)
    const __m128i firsts = _mm_set1_epi16(short(firstUnit));
    const __m128i lasts = _mm_set1_epi16(short(lastUnit));
    // Runs while eight whole starts remain, which also keeps the second load inside the text. With
    // 20 units and a needle of 5, lastStart is 15: blocks begin at 0 and 8, and the last load
    // reads units 12 to 19.
    for (; at + 8 <= lastStart + 1; at += 8) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(haystack + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(haystack + at + needleLength - 1));
        unsigned candidates = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(starts, firsts), _mm_cmpeq_epi16(ends, lasts))));
        candidates &= 0x5555u; // one bit per 16-bit lane
        while (candidates) {
            // The byte mask has two bits per 16-bit lane, hence the halving: a match in lane 3
            // shows as bit 6.
            const qsizetype start = at + std::countr_zero(candidates) / 2;
            if (std::memcmp(haystack + start + 1, wanted + 1, middleBytes) == 0)
                return true;
            // Clears the lowest set bit, moving on to the next candidate of this block.
            candidates &= candidates - 1;
        }
    }
#endif
    // Takes the starts left over after the blocks, at most seven, or all of them where SSE2 is not
    // available.
    for (; at <= lastStart; ++at) {
        if (haystack[at] == firstUnit && haystack[at + needleLength - 1] == lastUnit
            && std::memcmp(haystack + at + 1, wanted + 1, middleBytes) == 0)
            return true;
    }
    return false;
}

} // namespace

// A lower-cased query with the character bits a note must hold to contain it.
struct NoteFilterIndex::Query
{
    QString text;
    Mask characters{};
    Mask pairs{};
    // For a single ASCII character the bits are exact and no text is read.
    bool bitsDecide = false;
};

// Lower-cases and marks the search text just as the constructor does the notes, so bits and text
// can be compared directly. Preparing it once per search keeps that work out of the loop over the
// notes.
NoteFilterIndex::Query NoteFilterIndex::query(const QString &searchText) const
{
    Query query;
    query.text = lowerCased(searchText);
    markFilterMasks(query.text, query.characters, query.pairs);
    // ASCII characters do not share their bits, so one set bit proves the match. Longer queries
    // also depend on order, and other characters may collide, so those still need the text.
    query.bitsDecide = query.text.size() == 1 && query.text.at(0).unicode() < 128;
    return query;
}

bool NoteFilterIndex::holds(qsizetype at, const Query &query) const
{
    if (query.text.isEmpty())
        return true;
    const Note &note = m_notes[size_t(at)];
    // Exists for the last note too, thanks to the closing row the constructor adds.
    const Note &next = m_notes[size_t(at) + 1];
    // A note lacking one of the query's characters or character pairs cannot hold it.
    if (!holdsFilterMask(note.characters, query.characters) || !holdsFilterMask(note.pairs, query.pairs))
        return false;
    if (query.bitsDecide)
        return true;
    const QStringView text = m_text;
    for (std::uint32_t field = note.firstField; field < next.firstField; ++field) {
        // With field ends 5 and 12, field 0 covers units 0 to 4 and field 1 units 5 to 11. Each
        // field is searched alone, so a match cannot run from one into the next.
        const std::uint32_t begin = field == 0 ? 0 : m_fieldEnds[field - 1];
        if (filterTextHolds(text.sliced(begin, m_fieldEnds[field] - begin), query.text))
            return true;
    }
    return false;
}

QList<qsizetype> NoteFilterIndex::notesHolding(const QString &searchText) const
{
    const Query wanted = query(searchText);
    QList<qsizetype> holding;
    for (qsizetype at = 0; at < size(); ++at) {
        if (holds(at, wanted))
            holding.append(at);
    }
    return holding;
}

NoteFilterIndex::NoteFilterIndex(const QList<JournalEntry> &entries, Searched searched)
{
    // One row more than there are notes: two notes with 2 and 3 fields give firstField values 0, 2
    // and 5. The closing row is why size() subtracts one. Reserving it all up front also keeps
    // `note` valid, as no later push_back moves the rows.
    m_notes.reserve(size_t(entries.size()) + 1);
    m_notes.emplace_back();
    for (const JournalEntry &entry : entries) {
        Note &note = m_notes.back();
        const auto addField = [this, &note](QStringView field) {
            const qsizetype from = m_text.size();
            appendFilterLowerCased(m_text, field);
            // Marks the new field alone. A pair made of one field's last unit and the next one's
            // first is left out, matching the field-by-field search.
            markFilterMasks(QStringView(m_text).sliced(from), note.characters, note.pairs);
            m_fieldEnds.push_back(std::uint32_t(m_text.size()));
        };
        if (searched == Searched::joinedListText) {
            // Missing parts count as empty text but keep their blank: title "Trip", text "Rome",
            // no summaries and tag "x" give "Trip Rome", three blanks, then "x".
            const QString joined = QStringList{entry.title.value_or(QString()), entry.rawContent,
                                               entry.aiSummary.value_or(QString()), entry.liveSummary.value_or(QString()),
                                               entry.tags.join(u' ')}
                                       .join(u' ');
            addField(joined);
        } else {
            addField(entry.rawContent);
            if (entry.aiSummary)
                addField(*entry.aiSummary);
        }
        for (const QString &tag : entry.tags) {
            // In the joined form the tags are already part of the searched text. They are numbered
            // either way, since the tag filter works on the numbers.
            if (searched == Searched::separateFields)
                addField(tag);
            auto number = m_tagNumbers.constFind(tag);
            // Numbers run from 0 without gaps, in order of first appearance, so they can index a
            // plain array. Notes tagged [a, b] and [b] store 0, 1, 1.
            if (number == m_tagNumbers.cend())
                number = m_tagNumbers.insert(tag, int(m_tagNumbers.size()));
            m_tags.push_back(*number);
        }
        // The next note's fields and tags start where these end; the last such row closes the list.
        Note next;
        next.firstField = std::uint32_t(m_fieldEnds.size());
        next.firstTag = std::uint32_t(m_tags.size());
        m_notes.push_back(next);
    }
    // The text does not grow after this, so its spare capacity is given back.
    m_text.squeeze();
}

// The preferences are held by reference and must outlive the filter, since setMineOnly() writes
// through them.
FilterState::FilterState(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_mineOnly(preferences.boolValue(FilterStateKeys::mineOnly).value_or(false))
{
}

FilterState &FilterState::shared()
{
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static FilterState *instance = new FilterState(SettingsPreferences::standard());
    return *instance;
}

// The new value is in place before either signal, so slots can read the whole filter. The second
// signal passes the member: if a slot on filterChanged() sets another text, it carries that newer
// one. The other setters follow the same pattern.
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
    // Stored before the signals, so a slot that reads the preference already finds the new value.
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

// Must cover the same criteria as activeFilterCount(), so that this is true exactly when the count
// is above zero.
bool FilterState::hasActiveFilters() const
{
    return !m_searchText.isEmpty() || !m_selectedTags.isEmpty() || !m_selectedProjectIds.isEmpty()
        || !m_selectedThemeIds.isEmpty() || m_selectedPriority || m_startDate || m_endDate
        || m_contentType != ContentTypeFilter::all;
}

// A search text, two tags and a start and end date count as 1 + 2 + 1 = 4.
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
    // Going through the setters announces each field separately, so slots run while later fields
    // still hold their old values.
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
    // remove() reports whether the tag was there, which decides between the two cases. The change
    // is made on a copy, so that the setter assigns and announces it.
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
    // Builds a temporary index, lower-casing every note on each call; repeated filtering of one
    // list should pass its own index.
    return passingEntryIndexes(entries, NoteFilterIndex(entries));
}

QList<qsizetype> FilterState::passingEntryIndexes(const QList<JournalEntry> &entries,
                                                  const NoteFilterIndex &index) const
{
    // Checked in debug builds only, and by length alone. An index of another list, or of the same
    // notes in another order, would apply one note's text and tags to another.
    Q_ASSERT(index.size() == entries.size());
    const NoteFilterIndex::Query query = index.query(m_searchText);

    std::vector<char> wantedTag;
    if (!m_selectedTags.isEmpty()) {
        wantedTag.assign(index.m_tagNumbers.size(), 0);
        for (const QString &tag : m_selectedTags) {
            const auto number = index.m_tagNumbers.constFind(tag);
            if (number != index.m_tagNumbers.cend())
                wantedTag[size_t(*number)] = 1;
        }
    }

    QList<qsizetype> passing;
    passing.reserve(entries.size());
    for (qsizetype at = 0; at < entries.size(); ++at) {
        const NoteFilterIndex::Note &note = index.m_notes[size_t(at)];
        const NoteFilterIndex::Note &next = index.m_notes[size_t(at) + 1];
        if (!index.holds(at, query))
            continue;
        if (!wantedTag.empty()
            && std::none_of(index.m_tags.cbegin() + note.firstTag, index.m_tags.cbegin() + next.firstTag,
                            [&wantedTag](int tag) { return wantedTag[size_t(tag)] != 0; }))
            continue;
        const JournalEntry &entry = entries.at(at);
        if (!passesProjects(entry.projectId, m_selectedProjectIds, m_hiddenProjectIds))
            continue;
        // Once a folder is selected, a note without one fails.
        if (!m_selectedThemeIds.isEmpty() && !(entry.themeId && m_selectedThemeIds.contains(*entry.themeId)))
            continue;
        if (!passesDates(entry.timestamp, m_startDate, m_endDate))
            continue;
        passing.append(at);
    }
    return passing;
}

QList<JournalEntry> FilterState::filterEntries(const QList<JournalEntry> &entries) const
{
    return filterEntries(entries, NoteFilterIndex(entries));
}

QList<JournalEntry> FilterState::filterEntries(const QList<JournalEntry> &entries, const NoteFilterIndex &index) const
{
    // Positions are ascending and unique, so as many positions as notes means that every note
    // passed.
    const QList<qsizetype> passing = passingEntryIndexes(entries, index);
    // Nothing filtered out: share the caller's list instead of copying every note.
    if (passing.size() == entries.size())
        return entries;
    QList<JournalEntry> result;
    result.reserve(passing.size());
    for (qsizetype at : passing)
        result.append(entries.at(at));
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
        // Title and description are searched separately, so a match cannot span both; a task
        // without a description is judged by its title alone.
        if (query.isActive()
            && !(query.isFoundIn(task.title) || (task.description && query.isFoundIn(*task.description))))
            continue;
        if (m_selectedPriority && task.priority != *m_selectedPriority)
            continue;
        if (m_mineOnly && !isMine(task, currentUserId))
            continue;
        // The task's own project wins. The note is consulted just when the task has none, and if
        // that note is not in `entries` the task counts as having no project.
        std::optional<QUuid> project = task.projectId;
        if (!project && task.entryId) {
            const auto found = projectOfEntry.constFind(*task.entryId);
            if (found != projectOfEntry.cend())
                project = *found;
        }
        if (!passesProjects(project, m_selectedProjectIds, m_hiddenProjectIds))
            continue;
        if (!m_selectedThemeIds.isEmpty()) {
            // The folder comes from the note alone, so a task without a note, or whose note is not
            // in `entries` or has no folder, cannot pass a folder selection.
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
