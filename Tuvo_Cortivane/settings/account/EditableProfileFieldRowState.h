#pragma once

#include "SaveState.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quorvel {

class Clock;
class ClockTimer;

// One self-saving text field: the draft is saved 600 ms after the last change (a burst of keystrokes is
// one save), "saved" shows for 2 s, a failure keeps the draft and its sentence. A value from outside
// replaces the draft except while a save runs.
class EditableProfileFieldRowState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page that owns the value")
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(QString committed READ committed NOTIFY committedChanged)
    Q_PROPERTY(QString saveState READ saveStateName NOTIFY saveStateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY saveStateChanged)

public:
    // Called with the draft as typed; throws to report a failure.
    using SaveAction = std::function<QCoro::Task<>(QString)>;

    static constexpr std::chrono::milliseconds debounce{600};
    static constexpr std::chrono::milliseconds savedShownFor{2000};

    EditableProfileFieldRowState(QString committed, SaveAction save, Clock &clock, QObject *parent = nullptr);
    ~EditableProfileFieldRowState() override;

    QString draft() const { return m_draft; }
    void setDraft(const QString &draft);
    QString committed() const { return m_committed; }
    // The stored value as the owner sees it now.
    void setCommitted(const QString &committed);
    const SaveState &saveState() const { return m_saveState; }
    QString saveStateName() const { return m_saveState.name(); }
    QString errorMessage() const { return m_saveState.message; }

    // The row came on screen: the draft starts from the stored value, nothing is saved.
    Q_INVOKABLE void appear();

Q_SIGNALS:
    void draftChanged();
    void committedChanged();
    void saveStateChanged();

private:
    void draftDidChange();
    void startSave(QString text, quint64 generation);
    QCoro::Task<> runSave(QString text, quint64 generation);
    void setSaveState(SaveState state);

    QString m_committed;
    QString m_draft;
    SaveAction m_save;
    Clock &m_clock;
    SaveState m_saveState;
    std::unique_ptr<ClockTimer> m_pending;
    std::unique_ptr<ClockTimer> m_savedTimer;
    // Each change supersedes the save of the one before it.
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvel
