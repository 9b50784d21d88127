#pragma once

#include "Preferences.h"

#include <QtCore/QMap>
#include <QtCore/QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;
class DiskWriteNotices;
class SettingsFileWriter;

// Preferences in an INI file under $XDG_CONFIG_HOME/Quorvel. "standard" is the app's own store;
// "group" is the suite shared with the app's helpers. A file that is not one this store could have
// written (binary junk, lines that are no setting) is moved aside as "<name>.damaged" and logged before
// anything is read, so the next write does not destroy it; the store then starts empty. An empty file is
// damaged too (this store removes the file rather than leave it empty). Every write of the file is checked:
// one that could not be finished (a full disk) leaves the earlier file byte for byte, the values stay
// here, it is tried again with the next change and on a timer, and `notices` is told.
// A format error counts as damage too, and `shell/AppNotices` says once in the main window that the settings were
// reset. The values live here, so reads are immediate and see the newest value; a change hands a snapshot of
// them, on a later turn, to a `SettingsFileWriter` that writes the file off this thread (the earlier file gets a
// second, hard-linked name before each write and is renamed back when the write failed or left a file missing
// entries). `flush()` and the end wait for the writer, bounded. Keys live in one registry header per owner.
class SettingsPreferences final : public Preferences
{
public:
    static constexpr std::chrono::milliseconds firstRetry{5000};
    static constexpr std::chrono::milliseconds longestRetry{300000};
    // How long `flush()` waits for the disk.
    static constexpr std::chrono::milliseconds flushBound{2000};

    // None: the system clock and the app's notices. `beforeEachWrite` runs on the writer before each write
    // (tests hold the writer with it).
    explicit SettingsPreferences(const QString &filePath, Clock *clock = nullptr, DiskWriteNotices *notices = nullptr,
                                 std::function<void()> beforeEachWrite = {});
    ~SettingsPreferences() override;

    static QString filePathForStore(const QString &storeName);
    static SettingsPreferences &standard();
    static SettingsPreferences &appGroup();

    QVariant value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    bool contains(const QString &key) const override;
    // Writes the newest values and waits for the disk up to `flushBound`.
    void flush() override;

    QString filePath() const { return m_filePath; }
    // Whether the file was found damaged when the store opened (everything then reads as its default), and
    // where it was moved (none when it could not be moved).
    bool foundDamaged() const { return m_foundDamaged; }
    const std::optional<QString> &damagedFileSetAside() const { return m_damagedFileSetAside; }
    // Whether the last write of the file could not be finished.
    bool hasUnwritten() const { return m_unwritten; }

private:
    void queueWrite();
    void handOver();
    void takeOutcome();

    Clock &m_clock;
    DiskWriteNotices &m_notices;
    QString m_filePath;
    QMap<QString, QVariant> m_values;
    std::unique_ptr<QObject> m_writeRequests;
    std::unique_ptr<SettingsFileWriter> m_writer;
    std::unique_ptr<ClockTimer> m_retryTimer;
    std::chrono::milliseconds m_nextRetry = firstRetry;
    quint64 m_generation = 0;
    bool m_unwritten = false;
    bool m_writeQueued = false;
    bool m_ending = false;
    bool m_foundDamaged = false;
    std::optional<QString> m_damagedFileSetAside;
};

} // namespace quorvel
