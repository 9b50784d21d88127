/*
 * Keeps two versions of each dictionary list, the one shown and the one the backend last gave, and
 * treats their difference as the user's unsaved edit. Additions and deletions change only the
 * shown list and start a delayed save, which sends the edit and rebases the shown list on the
 * answer. Loads and published profiles go through the same rebasing, so unsaved edits survive
 * them. Nothing is written unless the lists were loaded for the user signed in now. Both lists
 * share one save state, but each has its own timers and generation counter.
 */
#include "DictionaryViewModel.h"

#include "account/ProfileGateway.h"
#include "gateway/SupabaseService.h"

#include "support/Clock.h"
#include "support/ExitWork.h"
#include "support/FireAndForget.h"
#include "support/QuorvelError.h"
#include "support/TextRules.h"

#include <QtCore/QCollator>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include <algorithm>

namespace quorvel {

namespace {

QString fullMessage(int limit, const QString &what)
{
    // For a limit of 100 and "words" this reads "Dictionary is full (100 words)."
    return QStringLiteral("Dictionary is full (") + QString::number(limit) + u' ' + what + QStringLiteral(").");
}

QCollator &listCollator()
{
    // Built once and shared by both sort functions, so words and replacements follow the same
    // order.
    static QCollator collator = [] {
        QCollator made;
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator;
}

bool matches(const QString &text, const QString &query)
{
    return text.contains(query, Qt::CaseInsensitive);
}

} // namespace

DictionaryViewModel::Collaborators DictionaryViewModel::appCollaborators()
{
    // Never deleted, so a write started while a page is being destroyed still has its gateway.
    static ProfileGateway *const profiles = new ProfileGateway(SupabaseService::shared());
    return {SupabaseService::shared(), *profiles, Clock::system()};
}

DictionaryViewModel::DictionaryViewModel(QObject *parent)
    : DictionaryViewModel(appCollaborators(), parent)
{
}

// The gateways, clock and exit work are held by reference and must outlive the model, whose
// destructor still uses them.
DictionaryViewModel::DictionaryViewModel(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_gateway(collaborators.gateway)
    , m_profiles(collaborators.profiles)
    , m_clock(collaborators.clock)
    , m_exitWork(collaborators.exitWork ? *collaborators.exitWork : ExitWork::shared())
{
    m_exitWork.addStep(this, ExitWork::Kind::dictionary, [this] { return flushForExit(); });
    // Whoever read the profile (a write of the other list re-reads it too), both lists show what it holds.
    connect(&m_gateway, &SupabaseService::userProfileChanged, this, &DictionaryViewModel::takePublishedLists);
}

void DictionaryViewModel::takePublishedLists()
{
    // Before the first usable load m_loadedFor is empty, so published profiles are ignored until
    // then. Passing this check also makes the dereference of m_loadedFor below valid.
    if (!profileLoadedForCurrentUser())
        return;
    const std::optional<UserProfile> &profile = m_gateway.userProfile();
    if (!profile || profile->id != *m_loadedFor)
        return;
    rebaseWords(profile->customVocabulary.value_or(QStringList()));
    rebaseReplacements(VocabularyReplacement::sanitized(profile->vocabularyReplacements.value_or(QList<VocabularyReplacement>())));
}

DictionaryViewModel::~DictionaryViewModel()
{
    // Must run while the lists are still alive, since the edits are computed from them and copied
    // into the write.
    flushPendingSaves();
}

bool DictionaryViewModel::PendingSave::waiting() const
{
    return writing || (debounce && debounce->isActive());
}

void DictionaryViewModel::flushPendingSaves()
{
    // Without a loaded baseline the difference would not be an edit of this user's lists, so
    // nothing is sent.
    if (!profileLoadedForCurrentUser())
        return;
    for (const List list : {List::words, List::replacements}) {
        PendingSave &save = pending(list);
        // Only a list still in its wait is written. Once the wait has ended, performSave() has
        // taken over that edit.
        if (!save.debounce || !save.debounce->isActive())
            continue;
        // Dropping the timer keeps performSave() from sending the same edit again, and lets a
        // flush at exit followed by the destructor write it only once.
        save.debounce.reset();
        m_exitWork.track(ExitWork::Kind::dictionary, writeDetached(&m_profiles, list, wordsEdit(), replacementsEdit()),
                         QStringLiteral("DictionaryViewModel.flush"));
    }
}

QCoro::Task<> DictionaryViewModel::flushForExit()
{
    // The writes are handed to the exit work inside this call, so there is nothing left to await
    // here.
    flushPendingSaves();
    co_return;
}

// Static, with the edits taken by value: the coroutine keeps its own copies across the await, when
// the model may already be destroyed. Only the profile gateway has to stay alive.
QCoro::Task<> DictionaryViewModel::writeDetached(ProfileGateway *profiles, List list, ListEdit<QString> words,
                                                 ListEdit<VocabularyReplacement> replacements)
{
    if (list == List::words)
        co_await profiles->saveCustomVocabulary(words);
    else
        co_await profiles->saveVocabularyReplacements(replacements);
}

// Puts the unsaved edit on top of a new backend list. With old stored [Qt], shown [Qt, Rust] and
// new stored [Docker, Qt], the edit adds Rust and the result is [Docker, Qt, Rust]. Rust stays an
// unsaved edit, because the baseline becomes the backend's list and not the shown one.
void DictionaryViewModel::rebaseWords(QStringList stored)
{
    QStringList shown;
    // A word added here that another device stored in another case is that device's word: one spelling.
    for (const QString &word : wordsEdit().appliedTo(stored))
        if (!shown.contains(word, Qt::CaseInsensitive))
            shown.append(word);
    sortWords(shown);
    // Replaced only after the edit was computed above; doing it earlier would measure the edit
    // against the new list and lose the user's changes.
    m_storedWords = std::move(stored);
    setWords(std::move(shown));
}

void DictionaryViewModel::rebaseReplacements(QList<VocabularyReplacement> stored)
{
    // As with the words, the edit has to be taken before m_storedReplacements changes.
    QList<VocabularyReplacement> shown = VocabularyReplacement::edited(stored, replacementsEdit());
    sortReplacements(shown);
    m_storedReplacements = std::move(stored);
    setReplacements(std::move(shown));
}

// Changes only the shown list. Whatever then differs from m_storedWords counts as an edit for the
// next save.
void DictionaryViewModel::setWords(QStringList words)
{
    m_words = std::move(words);
    Q_EMIT wordsChanged();
    Q_EMIT listsChanged();
}

void DictionaryViewModel::setReplacements(QList<VocabularyReplacement> replacements)
{
    m_replacements = std::move(replacements);
    Q_EMIT replacementsChanged();
    Q_EMIT listsChanged();
}

// The keys "from" and "to" are the names under which QML reads each entry.
static QVariantList itemsOf(const QList<VocabularyReplacement> &replacements)
{
    QVariantList items;
    for (const VocabularyReplacement &entry : replacements)
        items.append(QVariantMap{{QStringLiteral("from"), entry.from}, {QStringLiteral("to"), entry.to}});
    return items;
}

QVariantList DictionaryViewModel::replacementItems() const
{
    return itemsOf(m_replacements);
}

void DictionaryViewModel::setSaveState(SaveState state)
{
    m_saveState = std::move(state);
    Q_EMIT saveStateChanged();
}

void DictionaryViewModel::setInputError(std::optional<QString> error)
{
    m_inputError = std::move(error);
    Q_EMIT inputErrorChanged();
}

void DictionaryViewModel::sortWords(QStringList &words)
{
    // The sort is stable, so entries that the collator finds equal keep their relative order.
    std::stable_sort(words.begin(), words.end(),
                     [](const QString &a, const QString &b) { return listCollator().compare(a, b) < 0; });
}

void DictionaryViewModel::sortReplacements(QList<VocabularyReplacement> &replacements)
{
    std::stable_sort(replacements.begin(), replacements.end(), [](const VocabularyReplacement &a, const VocabularyReplacement &b) {
        return listCollator().compare(a.from, b.from) < 0;
    });
}

bool DictionaryViewModel::profileLoadedForCurrentUser() const
{
    // The first test matters when nobody is signed in: two empty optionals compare equal, and that
    // must not count as loaded.
    return m_loadedFor && m_loadedFor == m_gateway.currentUserId();
}

void DictionaryViewModel::startLoad()
{
    fireAndForget(load(), QStringLiteral("DictionaryViewModel.load"));
}

QCoro::Task<> DictionaryViewModel::load()
{
    // The model may be destroyed during the await, so self is tested before any member is touched
    // again.
    QPointer<DictionaryViewModel> self(this);
    const std::optional<QUuid> userId = m_gateway.currentUserId();
    // A counter and not a flag, because loads can overlap: with two running, the first to finish
    // leaves 1 and editing stays closed until the second is done.
    ++m_loadsRunning;
    Q_EMIT editableChanged();
    QString failure;
    try {
        co_await m_profiles.loadUserProfileOrThrow();
    } catch (const std::exception &) {
        // The failure is kept as text and not thrown on, so that the counters below are updated
        // for a failed load too.
        failure = describeError(std::current_exception());
    }
    if (!self)
        co_return;
    --m_loadsRunning;
    // Failed loads count as finished as well, so editing opens after one; performSave() still
    // refuses to write without a loaded profile.
    ++m_loadsFinished;
    takeLoadedLists(userId, failure);
    Q_EMIT editableChanged();
}

void DictionaryViewModel::takeLoadedLists(const std::optional<QUuid> &userId, const QString &failure)
{
    // Another account signed in meanwhile: its own load follows.
    if (m_gateway.currentUserId() != userId)
        return;
    const std::optional<UserProfile> &profile = m_gateway.userProfile();
    // The failure text plays no part here: a profile of this user that the gateway still holds is
    // used even when the reload failed.
    const bool usable = userId && profile && profile->id == *userId;
    if (!usable) {
        m_loadedFor.reset();
        m_loadFailure = QStringLiteral("Couldn't load your dictionary: ")
                        + (failure.isEmpty() ? QStringLiteral("no profile was found.") : failure);
        // Shown and stored lists are emptied together, so the clearing does not look like the user
        // deleting every entry.
        m_storedWords.clear();
        m_storedReplacements.clear();
        setWords({});
        setReplacements({});
        setSaveState(SaveState::error(m_loadFailure));
        return;
    }
    // Edits made over no lists of this account (nothing had loaded) are not edits of its lists.
    if (m_loadedFor != userId) {
        // Making the baseline equal to the shown list empties the edit. If [Qt] was typed after a
        // failed load and the backend holds [Docker], the rebase below shows only [Docker].
        m_storedWords = m_words;
        m_storedReplacements = m_replacements;
    }
    // A failed reload of a profile loaded before still gives the lists this account has.
    m_loadedFor = userId;
    m_loadFailure.clear();
    // Only an error is cleared; a save under way or just finished keeps its state.
    if (m_saveState.kind == SaveState::Kind::error)
        setSaveState(SaveState::idle());
    // Edits with a save on their way stay on top of what the backend answered.
    rebaseWords(profile->customVocabulary.value_or(QStringList()));
    rebaseReplacements(VocabularyReplacement::sanitized(profile->vocabularyReplacements.value_or(QList<VocabularyReplacement>())));
}

QStringList DictionaryViewModel::filteredWords(const QString &query) const
{
    const QString trimmed = trimmedWhitespaceAndNewlines(query);
    // A query of nothing but whitespace counts as no filter and gives the whole list.
    if (trimmed.isEmpty())
        return m_words;
    QStringList kept;
    for (const QString &word : m_words) {
        if (matches(word, trimmed))
            kept.append(word);
    }
    return kept;
}

QList<VocabularyReplacement> DictionaryViewModel::filteredReplacements(const QString &query) const
{
    const QString trimmed = trimmedWhitespaceAndNewlines(query);
    if (trimmed.isEmpty())
        return m_replacements;
    QList<VocabularyReplacement> kept;
    for (const VocabularyReplacement &entry : m_replacements) {
        // A hit on either side keeps the entry, so a replacement is found by its term or by its
        // new text.
        if (matches(entry.from, trimmed) || matches(entry.to, trimmed))
            kept.append(entry);
    }
    return kept;
}

QVariantList DictionaryViewModel::filteredReplacementItems(const QString &query) const
{
    return itemsOf(filteredReplacements(query));
}

bool DictionaryViewModel::canAdd(const QString &term) const
{
    // Counts graphemes after trimming, so " a " has length 1 and is too short. The upper limit and
    // the list sizes are checked only in addEntry().
    return graphemeCount(trimmedWhitespaceAndNewlines(term)) >= minTermLength;
}

// Always returns false, so that addEntry() can set the message and leave in one statement.
bool DictionaryViewModel::refuse(const QString &message)
{
    setInputError(message);
    return false;
}

// An empty replacement adds a word, any other a replacement pair. The checks work on copies or
// change nothing, so a refusal leaves both lists as they were.
bool DictionaryViewModel::addEntry(const QString &term, const QString &replacement)
{
    if (!editable())
        return false;
    // A message from an earlier attempt must not stay beside an entry that is now accepted.
    setInputError(std::nullopt);
    const QString from = trimmedWhitespaceAndNewlines(term);
    const QString to = trimmedWhitespaceAndNewlines(replacement);
    if (graphemeCount(from) < minTermLength)
        return refuse(QStringLiteral("Terms need at least 2 characters."));
    if (graphemeCount(from) > maxEntryLength || graphemeCount(to) > maxEntryLength)
        return refuse(QStringLiteral("Entries are limited to 60 characters."));

    if (to.isEmpty()) {
        const bool present = std::any_of(m_words.cbegin(), m_words.cend(), [&from](const QString &word) {
            return word.compare(from, Qt::CaseInsensitive) == 0;
        });
        // Comes before the size check, so repeating a known word succeeds even when the list is
        // full; nothing changes and no save starts.
        if (present)
            return true;
        if (m_words.size() >= maxWords)
            return refuse(fullMessage(maxWords, QStringLiteral("words")));
        QStringList words = m_words;
        words.append(from);
        sortWords(words);
        setWords(std::move(words));
        scheduleWordsSave();
        return true;
    }

    // Compared without case, so "Qt" to "qt" is refused here.
    if (lowerCased(from) == lowerCased(to))
        return refuse(QStringLiteral("The two sides are identical — add it as a word instead."));
    QList<VocabularyReplacement> replacements = m_replacements;
    // Any entry with the same term is taken out first, so a term has one replacement. In a full
    // list of 50, replacing a term goes to 49 and back to 50, while a new term removes nothing and
    // is refused.
    const qsizetype removed = replacements.removeIf(
        [&from](const VocabularyReplacement &entry) { return entry.from.compare(from, Qt::CaseInsensitive) == 0; });
    // A new text for a term already there is allowed even when the list is full.
    if (removed == 0 && replacements.size() >= maxReplacements)
        return refuse(fullMessage(maxReplacements, QStringLiteral("replacements")));
    replacements.append({from, to});
    sortReplacements(replacements);
    setReplacements(std::move(replacements));
    scheduleReplacementsSave();
    return true;
}

void DictionaryViewModel::deleteWord(const QString &word)
{
    if (!editable())
        return;
    QStringList words = m_words;
    words.removeIf([&word](const QString &held) { return held.compare(word, Qt::CaseInsensitive) == 0; });
    setWords(std::move(words));
    // Scheduled even if no word matched; performSave() then finds an empty edit and writes
    // nothing.
    scheduleWordsSave();
}

void DictionaryViewModel::deleteReplacement(const QString &from, const QString &to)
{
    if (!editable())
        return;
    QList<VocabularyReplacement> replacements = m_replacements;
    // Unlike deleteWord(), this compares both sides exactly, including case.
    replacements.removeIf([&](const VocabularyReplacement &entry) { return entry.from == from && entry.to == to; });
    setReplacements(std::move(replacements));
    scheduleReplacementsSave();
}

void DictionaryViewModel::scheduleWordsSave()
{
    scheduleSave(List::words);
}

void DictionaryViewModel::scheduleReplacementsSave()
{
    scheduleSave(List::replacements);
}

void DictionaryViewModel::scheduleSave(List list)
{
    PendingSave &save = pending(list);
    // The new number marks earlier saves of this list as outdated, so one that finishes later sets
    // no idle timer.
    const quint64 generation = ++save.generation;
    save.backToIdle.reset();
    // Each change replaces the timer and starts the 900 ms again: changes at 0 and 500 ms lead to
    // one write at 1400 ms.
    save.debounce = m_clock.singleShot(saveDelay, [this, list, generation] {
        fireAndForget(performSave(list, generation), QStringLiteral("DictionaryViewModel.save"));
    });
}

QCoro::Task<> DictionaryViewModel::performSave(List list, quint64 generation)
{
    QPointer<DictionaryViewModel> self(this);
    // What the user changed when the wait ended (no change came after it, or this save would be gone).
    const ListEdit<QString> words = wordsEdit();
    const ListEdit<VocabularyReplacement> replacements = replacementsEdit();
    if (!profileLoadedForCurrentUser()) {
        // Writing now would replace the backend's lists with what little this page holds.
        setSaveState(SaveState::error(m_loadFailure.isEmpty() ? QStringLiteral("Couldn't load your dictionary: it has not loaded yet.")
                                                              : m_loadFailure));
        co_return;
    }
    // An entry added and taken away again within the wait: nothing to write.
    if (list == List::words ? words.isEmpty() : replacements.isEmpty())
        co_return;
    // Remembered before the await, because the account may change before the answer arrives.
    const std::optional<QUuid> writtenFor = m_gateway.currentUserId();
    setSaveState(SaveState::saving());
    pending(list).writing = true;
    // Only the list being written gets a value, which later tells which one to rebase.
    std::optional<QStringList> storedWords;
    std::optional<QList<VocabularyReplacement>> storedReplacements;
    try {
        if (list == List::words)
            storedWords = co_await m_profiles.saveCustomVocabulary(words);
        else
            storedReplacements = co_await m_profiles.saveVocabularyReplacements(replacements);
    } catch (const std::exception &) {
        // The baseline is left alone on failure, so the edit remains and goes out again with the
        // next save of this list.
        const QString failure = describeError(std::current_exception());
        if (self) {
            self->pending(list).writing = false;
            self->setSaveState(SaveState::error(failure));
        }
        co_return;
    }
    if (!self)
        co_return;
    PendingSave &save = pending(list);
    // Entries added during the write survive the rebase below: if Qt was sent, Rust was added
    // meanwhile and [Qt] comes back, the list shows both and only Rust is left to save.
    save.writing = false;
    // The lists answered are that account's: another one signed in meanwhile loads its own.
    if (storedWords && m_gateway.currentUserId() == writtenFor)
        rebaseWords(std::move(*storedWords));
    if (storedReplacements && m_gateway.currentUserId() == writtenFor)
        rebaseReplacements(std::move(*storedReplacements));
    setSaveState(SaveState::saved());
    // A change made during the write raised the generation, so this save is no longer the latest
    // and the return to idle is left to a later one.
    if (save.generation != generation)
        co_return;
    save.backToIdle = m_clock.singleShot(savedShownFor, [this] {
        // The state is shared by both lists, so after 2000 ms the other list may be saving or have
        // failed, and that must not be hidden.
        if (m_saveState.kind == SaveState::Kind::saved)
            setSaveState(SaveState::idle());
    });
}

} // namespace quorvel
