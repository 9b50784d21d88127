#pragma once

#include "SaveState.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;

// One profile value saved from a settings control, with its indicator: idle, saving, saved for 2 s, or
// error with the failure's sentence. Saves run one at a time in the order they were asked for; a value
// handed in while one runs waits, and only the newest waiting value is sent next. The queue belongs to
// the saves themselves, so closing the page does not stop what the user chose.
class QueuedProfileSave : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page that owns the value")
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)

public:
    // Called with a submitted value; throws to report a failure.
    using SaveAction = std::function<QCoro::Task<>(QVariant)>;

    static constexpr std::chrono::milliseconds savedShownFor{2000};

    QueuedProfileSave(SaveAction save, Clock &clock, QObject *parent = nullptr);
    ~QueuedProfileSave() override;

    void submit(QVariant value);
    // The newest submitted value whose save has not ended; none once every save ended. A failure drops
    // what waited behind it, so the control shows the stored value again.
    std::optional<QVariant> pending() const;

    const SaveState &saveState() const { return m_saveState; }
    QString stateName() const { return m_saveState.name(); }
    QString errorMessage() const { return m_saveState.message; }

Q_SIGNALS:
    void stateChanged();
    void pendingChanged();

private:
    struct Queue;
    static QCoro::Task<> drain(std::shared_ptr<Queue> queue, QPointer<QueuedProfileSave> owner);
    void setSaveState(SaveState state);
    void finished(const std::optional<QString> &failure);

    std::shared_ptr<Queue> m_queue;
    Clock &m_clock;
    SaveState m_saveState;
    std::unique_ptr<ClockTimer> m_savedTimer;
};

} // namespace quorvel
