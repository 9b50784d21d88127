#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// Writes one INI settings file on a thread of its own, so the disk (a sync can wait on fsync for a
// tenth of a second) never holds the thread that hands the values over. The caller gives whole snapshots
// of its values; they coalesce, the newest waiting one replacing the others, and they are written in the
// order given. Every write is checked as `SettingsPreferences` describes: the earlier file is kept under a
// hard-linked second name and put back when the write failed or left entries out; a file that would be
// empty is removed. Keys the caller never knew (another process wrote them) stay in the file.
class SettingsFileWriter
{
public:
    using Values = QMap<QString, QVariant>;

    struct Outcome
    {
        quint64 generation = 0;
        bool written = false;
    };

    // `onDisk`: the values the caller read from the file; a snapshot equal to what the file holds is not
    // written again. `finished` runs on the writer thread after each write; `beforeEachWrite`, when given,
    // runs there before each write that goes to the disk (tests hold the writer with it).
    SettingsFileWriter(const QString &filePath, Values onDisk, std::function<void()> finished,
                       std::function<void()> beforeEachWrite = {});
    // Waits for the write under way, up to `endBound`; one that takes longer finishes on its own.
    ~SettingsFileWriter();

    static constexpr std::chrono::milliseconds endBound{5000};

    // Hands `values` over; a snapshot still waiting is dropped for it.
    void write(Values values, quint64 generation);
    // Waits until every snapshot handed over is written, up to `bound`; false when it is not.
    bool waitUntilWritten(std::chrono::milliseconds bound);
    // The outcome of the newest write not taken yet.
    std::optional<Outcome> takeOutcome();
    // No more `finished` calls from here on.
    void stopTelling();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace quorvel
