#pragma once

#include "support/Clock.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// The one owner of work that must finish before the process ends: the closing saves of note pages, a
// stopping recording, the upload queue's current write, running coding jobs, helper programs still alive.
// Quitting (Ctrl+Q, the tray, the last window), a termination signal and the end of the desktop session all
// go through finish(), which waits for that work under one bound on the clock and logs by kind what it had
// to cut short.
class ExitWork : public QObject
{
    Q_OBJECT
public:
    enum class Kind { notePage, recording, upload, codingJob, analytics, dictionary, helperProgram, signIn };
    static QString toString(Kind kind);

    // Keeps the process waiting while it lives; move-only.
    class Hold
    {
    public:
        Hold() = default;
        Hold(Hold &&other) noexcept;
        Hold &operator=(Hold &&other) noexcept;
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold();
        void release();
        explicit operator bool() const { return m_id != 0; }

    private:
        friend class ExitWork;
        Hold(ExitWork *owner, quint64 id);
        QPointer<ExitWork> m_owner;
        quint64 m_id = 0;
    };

    explicit ExitWork(Clock &clock, QObject *parent = nullptr);
    ~ExitWork() override;
    static ExitWork &shared();

    [[nodiscard]] Hold hold(Kind kind);
    // Runs the task to its end (an escaped exception is logged under `tag`) and holds the exit meanwhile.
    void track(Kind kind, QCoro::Task<> task, QString tag);
    // Started once the process is about to end (flush a page, stop a recording, stop the jobs); dropped when
    // `context` is destroyed or when the returned id is passed to removeStep.
    quint64 addStep(QObject *context, Kind kind, std::function<QCoro::Task<>()> step);
    void removeStep(quint64 id);

    // Starts every step, then waits until no work is held or `bound` has passed. Answers what was cut short,
    // counted by kind. A second call while one runs waits for the same end.
    QCoro::Task<QMap<Kind, int>> finish(Clock::Duration bound);
    bool isFinishing() const { return m_finishing; }
    // Work held now, counted by kind.
    QMap<Kind, int> pending() const;

Q_SIGNALS:
    void pendingChanged();
    void finished();

private:
    void releaseHold(quint64 id);
    static QCoro::Task<> runHeld(Hold hold, QCoro::Task<> task, QString tag);

    struct Step
    {
        quint64 id;
        QPointer<QObject> context;
        bool hadContext;
        Kind kind;
        std::function<QCoro::Task<>()> run;
    };

    Clock &m_clock;
    quint64 m_nextId = 0;
    QMap<quint64, Kind> m_holds;
    QList<Step> m_steps;
    bool m_finishing = false;
    std::optional<QMap<Kind, int>> m_cutShort;
};

} // namespace quorvel
