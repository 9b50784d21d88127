#pragma once

#include "people/VocabularyReplacement.h"
#include "SaveState.h"
#include "support/ListEdit.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;
class ExitWork;
class ProfileGateway;
class SupabaseService;

// The personal dictionary of the signed-in user (words and replacements in the profile row): loads both lists,
// checks each addition against fixed limits, keeps the lists sorted and writes a list 0.9 s after its last change.
// A write sends what the user added and removed since the backend's list was last read, applied to the list the
// backend holds then, so an entry another device added meanwhile stays and shows here after the write (both lists:
// a write of one re-reads the profile, and the other follows what it holds). A list is written only once a profile
// of the signed-in user has loaded, so a failed load never replaces the backend's lists with empty ones. Lives on
// the UI thread, as long as its page. Five refusal sentences; the save state is `settingspages/SaveState`. No edit
// is taken before the first load has finished nor while a load runs (`editable`), a reload keeps a list whose write
// is still waiting, and a page that goes (or the quit, an `ExitWork` step of kind `dictionary`) writes such a list
// at once, through a task that needs nothing of the page and that the exit waits for.
class DictionaryViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList words READ words NOTIFY wordsChanged)
    Q_PROPERTY(QVariantList replacementItems READ replacementItems NOTIFY replacementsChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY listsChanged)
    Q_PROPERTY(QString saveStateName READ saveStateName NOTIFY saveStateChanged)
    Q_PROPERTY(QString saveStateMessage READ saveStateMessage NOTIFY saveStateChanged)
    Q_PROPERTY(QString inputError READ inputErrorText NOTIFY inputErrorChanged)
    Q_PROPERTY(bool editable READ editable NOTIFY editableChanged)

public:
    static constexpr int minTermLength = 2;
    static constexpr int maxEntryLength = 60;
    static constexpr int maxWords = 100;
    static constexpr int maxReplacements = 50;
    static constexpr std::chrono::milliseconds saveDelay{900};
    static constexpr std::chrono::milliseconds savedShownFor{2000};

    struct Collaborators
    {
        SupabaseService &gateway;
        ProfileGateway &profiles;
        Clock &clock;
        // Holds the end of the process for a write started as the page goes or the app quits; none: the app's.
        ExitWork *exitWork = nullptr;
    };

    // Over the app's gateway (QML creates it this way).
    explicit DictionaryViewModel(QObject *parent = nullptr);
    explicit DictionaryViewModel(Collaborators collaborators, QObject *parent = nullptr);
    ~DictionaryViewModel() override;

    const QStringList &words() const { return m_words; }
    void setWords(QStringList words);
    const QList<VocabularyReplacement> &replacements() const { return m_replacements; }
    void setReplacements(QList<VocabularyReplacement> replacements);
    QVariantList replacementItems() const;
    const SaveState &saveState() const { return m_saveState; }
    QString saveStateName() const { return m_saveState.name(); }
    QString saveStateMessage() const { return m_saveState.message; }
    const std::optional<QString> &inputError() const { return m_inputError; }
    QString inputErrorText() const { return m_inputError.value_or(QString()); }
    bool isEmpty() const { return m_words.isEmpty() && m_replacements.isEmpty(); }
    // Edits wait for the lists: none before the first load has finished, none while a load runs (its
    // answer would overwrite them).
    bool editable() const { return m_loadsFinished > 0 && m_loadsRunning == 0; }

    // Reloads the profile and takes both lists from it.
    QCoro::Task<> load();
    Q_INVOKABLE void startLoad();

    Q_INVOKABLE QStringList filteredWords(const QString &query) const;
    QList<VocabularyReplacement> filteredReplacements(const QString &query) const;
    Q_INVOKABLE QVariantList filteredReplacementItems(const QString &query) const;

    // Whether the term, trimmed, is long enough for the Add button.
    Q_INVOKABLE bool canAdd(const QString &term) const;
    // True when accepted (or already present as a word); false with `inputError` set, or while not editable.
    Q_INVOKABLE bool addEntry(const QString &term, const QString &replacement);
    // The editor's deletes: every word equal ignoring case / every entry equal on both sides.
    Q_INVOKABLE void deleteWord(const QString &word);
    Q_INVOKABLE void deleteReplacement(const QString &from, const QString &to);

    void scheduleWordsSave();
    void scheduleReplacementsSave();

    // Ascending by the locale's case-insensitive order.
    static void sortWords(QStringList &words);
    static void sortReplacements(QList<VocabularyReplacement> &replacements);

Q_SIGNALS:
    void wordsChanged();
    void replacementsChanged();
    void listsChanged();
    void saveStateChanged();
    void inputErrorChanged();
    void editableChanged();

private:
    enum class List { words, replacements };
    struct PendingSave
    {
        std::unique_ptr<ClockTimer> debounce;
        std::unique_ptr<ClockTimer> backToIdle;
        quint64 generation = 0;
        // Between the end of the wait and the backend's answer.
        bool writing = false;
        bool waiting() const;
    };

    static Collaborators appCollaborators();
    void setSaveState(SaveState state);
    void setInputError(std::optional<QString> error);
    bool refuse(const QString &message);
    void scheduleSave(List list);
    QCoro::Task<> performSave(List list, quint64 generation);
    PendingSave &pending(List list) { return list == List::words ? m_wordsSave : m_replacementsSave; }
    bool profileLoadedForCurrentUser() const;
    void takeLoadedLists(const std::optional<QUuid> &userId, const QString &failure);
    // The profile published now holds the stored lists: the shown ones follow, with edits not written on top.
    void takePublishedLists();
    // The page or the app is going: a list still in its wait is written now, by a task that needs nothing of
    // this model, and the process waits for it (bounded) at quit.
    void flushPendingSaves();
    QCoro::Task<> flushForExit();
    static QCoro::Task<> writeDetached(ProfileGateway *profiles, List list, ListEdit<QString> words,
                                       ListEdit<VocabularyReplacement> replacements);
    // The lists shown become the backend's `stored` ones with the user's edits not written yet on top.
    void rebaseWords(QStringList stored);
    void rebaseReplacements(QList<VocabularyReplacement> stored);
    ListEdit<QString> wordsEdit() const { return ListEdit<QString>::between(m_storedWords, m_words); }
    ListEdit<VocabularyReplacement> replacementsEdit() const
    {
        return ListEdit<VocabularyReplacement>::between(m_storedReplacements, m_replacements);
    }

    SupabaseService &m_gateway;
    ProfileGateway &m_profiles;
    Clock &m_clock;
    ExitWork &m_exitWork;
    QStringList m_words;
    QList<VocabularyReplacement> m_replacements;
    // The lists as the backend last gave them (a load, or a write's answer): what the user's edits are
    // measured against.
    QStringList m_storedWords;
    QList<VocabularyReplacement> m_storedReplacements;
    SaveState m_saveState;
    std::optional<QString> m_inputError;
    PendingSave m_wordsSave;
    PendingSave m_replacementsSave;
    // Whose profile the lists were taken from; writes wait until it is the signed-in user's.
    std::optional<QUuid> m_loadedFor;
    QString m_loadFailure;
    int m_loadsRunning = 0;
    int m_loadsFinished = 0;
};

} // namespace quorvel
