#pragma once

#include "assistant/HandoffReport.h"
#include "notes/AutosaveField.h"
#include "support/Clock.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class HandoffActionsSource;
class HandoffBriefStore;

// A successful read of the stored brief (a note without one gives no brief).
struct HandoffRead
{
    std::optional<QString> brief;
    friend bool operator==(const HandoffRead &, const HandoffRead &) = default;
};

// The last text the tab model wrote, with its save counter after that write (1, 2, 3, …).
struct SavedBrief
{
    QString text;
    int serial = 0;
    friend bool operator==(const SavedBrief &, const SavedBrief &) = default;
};

// A brief tab that edits a note's hand-off brief in place: the owner's edits are saved after a pause,
// one write at a time; the coding agent's report shows once the hand-off is done; the server is told
// once per brief that the owner has looked at it. A brief replaced from outside moves the generation
// on, so a write begun before it changes nothing when it ends. Lives on the user-interface thread;
// the store and the actions source must outlive the model's calls.
class HandoffTabModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString draft READ draft WRITE edit NOTIFY draftChanged)
    Q_PROPERTY(QString saveError READ saveErrorText NOTIFY saveErrorChanged)
    Q_PROPERTY(bool hasPendingChanges READ hasPendingChanges NOTIFY pendingChangesChanged)

public:
    static inline const QString saveFailedText = QStringLiteral("Couldn't save your last change to the brief.");
    static constexpr int historyLimit = 32;

    HandoffTabModel(QUuid entryId, std::optional<QString> initialBrief, bool isOwner, HandoffBriefStore &store,
                    HandoffActionsSource &actions, Clock &clock, Clock::Duration debounce, QObject *parent = nullptr);
    ~HandoffTabModel() override;

    const QString &draft() const { return m_draft; }
    const std::optional<HandoffReport> &report() const { return m_report; }
    const std::optional<QString> &saveError() const { return m_saveError; }
    QString saveErrorText() const { return m_saveError.value_or(QString()); }
    const std::optional<SavedBrief> &lastSaved() const { return m_lastSaved; }
    const QUuid &entryId() const { return m_entryId; }
    bool isOwner() const { return m_isOwner; }
    int generation() const { return m_generation; }
    int saveSerial() const { return m_saveSerial; }
    bool reviewedSent() const { return m_reviewedSent; }
    bool reviewedOnServer() const { return m_reviewedOnServer; }
    const AutosaveField<QString> &autosave() const { return m_autosave; }

    // Told the written text after every save that counted.
    void setOnSaved(std::function<void(const QString &)> onSaved) { m_onSaved = std::move(onSaved); }

    bool hasPendingChanges() const;

    // The editor's change of the draft (owner only).
    Q_INVOKABLE void edit(const QString &text);
    // Skips the pause: saves now (after any write still running).
    Q_INVOKABLE void saveNow();
    Q_INVOKABLE void cancelPendingSave();
    // The brief was written again elsewhere: adopt it as saved and shown.
    void replaceBrief(const std::optional<QString> &text);
    // A brief read from the server: shown only when the editor holds no local change.
    void receiveServerBrief(const std::optional<QString> &text);

    // Reads the report, then sends the review notice when asked.
    QCoro::Task<> refresh(bool sendReviewed);
    // Reads the report, then the stored brief; nothing when that read failed.
    QCoro::Task<std::optional<HandoffRead>> read();

Q_SIGNALS:
    void draftChanged();
    void reportChanged();
    void saveErrorChanged();
    void lastSavedChanged();
    void pendingChangesChanged();

private:
    void startSave();
    QCoro::Task<> runSaves();
    QCoro::Task<> performSave();
    void sendReviewedIfNeeded();
    QCoro::Task<> sendReviewed();
    QCoro::Task<> refreshReport();

    void setDraft(const QString &text);
    void setSaveError(std::optional<QString> error);

    QUuid m_entryId;
    bool m_isOwner;
    HandoffBriefStore &m_store;
    HandoffActionsSource &m_actions;
    Clock &m_clock;
    Clock::Duration m_debounce;

    QString m_draft;
    std::optional<HandoffReport> m_report;
    std::optional<QString> m_saveError;
    std::optional<SavedBrief> m_lastSaved;
    std::function<void(const QString &)> m_onSaved;

    AutosaveField<QString> m_autosave;
    int m_generation = 0;
    int m_saveSerial = 0;
    bool m_reviewedSent = false;
    bool m_reviewedOnServer = false;
    std::unique_ptr<ClockTimer> m_pendingSave;
    // Saves run one after another: a request while one runs queues one more.
    bool m_saving = false;
    int m_savesQueued = 0;
};

} // namespace quorvel
