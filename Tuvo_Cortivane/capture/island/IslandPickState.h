#pragma once

#include "dictation/DictationInsertPlan.h"
#include "PickFeedback.h"

#include <QtCore/QObject>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class Clock;

// A recent dictation picked in the bubble under the island goes into the program that was in front
// when the bubble opened: that program is brought forward again when one of our windows took the focus
// (the paste waits until the window manager has handed it the keyboard, at most a second), the text is
// pasted (and stays on the clipboard), and the row says for a moment how it went before the bubble
// closes. A newer pick stops an older one from reporting; an insertion already under way ends anyway.
// UI thread only.
class IslandPickState : public QObject
{
    Q_OBJECT

public:
    // How long a target brought forward may take to get the keyboard, and how often that is looked at.
    static constexpr std::chrono::milliseconds activationCeiling{1000};
    static constexpr std::chrono::milliseconds focusLook{20};
    static constexpr std::chrono::milliseconds feedbackShown{1100};

    struct Setup
    {
        Clock *clock = nullptr;
        // The insertion service's insert with the text kept on the clipboard.
        std::function<QCoro::Task<DictationInsertOutcome>(QString text, std::optional<qint32> targetPid)> insert;
        // One of this application's windows holds the keyboard focus now.
        std::function<bool()> ownWindowHasFocus;
        // Brings a top-level window of that process forward; false when the process has none.
        std::function<bool(qint32 pid)> activate;
        // A window of that process is active and holds the keyboard focus.
        std::function<bool(qint32 pid)> holdsKeyboard;
        // The end of a pick that reported: the island closes the bubble.
        std::function<void()> finished;
    };

    explicit IslandPickState(Setup setup, QObject *parent = nullptr);

    static QString feedbackText(const DictationInsertOutcome &outcome);

    // Starts inserting `cleanedText`; an absent or empty text is ignored.
    void pick(const QUuid &recordId, const std::optional<QString> &cleanedText, std::optional<qint32> targetPid);
    // Stops the running pick from going on (its insertion, once started, still ends).
    void cancel();
    bool isRunning() const { return m_running; }
    const std::optional<PickFeedback> &feedback() const { return m_feedback; }
    void setFeedback(std::optional<PickFeedback> feedback);

Q_SIGNALS:
    void feedbackChanged();
    void runningChanged();

private:
    QCoro::Task<> insertPickedDictation(quint64 generation, QUuid recordId, QString text, std::optional<qint32> pid);
    void setRunning(bool running);

    Setup m_setup;
    quint64 m_generation = 0;
    bool m_running = false;
    std::optional<PickFeedback> m_feedback;
};

} // namespace quorvel
