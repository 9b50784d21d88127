#include "SettingsFileWriter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QSettings>
#include <QtCore/QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

// Whether the file holds every entry whole: QSettings writes one line per key, each ending in a line end.
bool holdsEveryKey(const QString &filePath, qsizetype keyCount)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return keyCount == 0 && !file.exists();
    const QByteArray bytes = file.readAll();
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        return false;
    qsizetype entries = 0;
    for (const QByteArray &line : bytes.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith('[') && !trimmed.startsWith(';') && trimmed.contains('='))
            ++entries;
    }
    return entries == keyCount;
}

} // namespace

struct SettingsFileWriter::State
{
    QString path;
    std::function<void()> beforeEachWrite;

    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> finished;
    std::optional<std::pair<Values, quint64>> waiting;
    bool writing = false;
    bool ending = false;
    std::optional<Outcome> outcome;

    std::thread thread;
    // Writer thread only.
    std::unique_ptr<QSettings> settings;
    QSet<QString> known;
    // What the file holds, as far as this writer knows; none after a write that failed.
    std::optional<Values> onDisk;

    void run();
    bool writeChecked(const Values &values);
};

void SettingsFileWriter::State::run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return waiting || ending; });
        if (!waiting)
            break;
        auto [values, generation] = std::move(*waiting);
        waiting.reset();
        writing = true;
        lock.unlock();
        bool written = onDisk == values;
        if (!written) {
            if (beforeEachWrite)
                beforeEachWrite();
            written = writeChecked(values);
            onDisk = written ? std::optional<Values>(values) : std::nullopt;
        }
        lock.lock();
        writing = false;
        outcome = Outcome{generation, written};
        if (finished)
            finished();
        changed.notify_all();
    }
    lock.unlock();
    // Made on this thread, it goes on this thread.
    settings.reset();
}

bool SettingsFileWriter::State::writeChecked(const Values &values)
{
    const QByteArray pathName = QFile::encodeName(path);
    const QByteArray keptName = QFile::encodeName(path + QStringLiteral(".previous"));
    // A second name of the earlier file: putting it back needs no room on the disk.
    ::unlink(keptName.constData());
    const bool earlier = ::link(pathName.constData(), keptName.constData()) == 0;
    const auto inode = [&pathName] {
        struct stat status{};
        return ::stat(pathName.constData(), &status) == 0 ? std::optional<ino_t>(status.st_ino) : std::nullopt;
    };
    const std::optional<ino_t> before = earlier ? inode() : std::nullopt;
    // QSettings keeps its first error for good: a fresh one over the same file tells how this write goes.
    if (!settings || settings->status() != QSettings::NoError)
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    for (const QString &key : std::as_const(known))
        if (!values.contains(key))
            settings->remove(key);
    for (auto entry = values.cbegin(); entry != values.cend(); ++entry)
        settings->setValue(entry.key(), entry.value());
    settings->sync();
    // Its own request to write comes to a thread with no event loop: the write is done here.
    QCoreApplication::removePostedEvents(settings.get(), QEvent::UpdateRequest);
    const QStringList keys = settings->allKeys();
    const bool rewritten = inode() != before;
    const bool written = settings->status() == QSettings::NoError && (!rewritten || holdsEveryKey(path, keys.size()));
    if (written && rewritten && keys.isEmpty() && QFileInfo(path).size() == 0)
        QFile::remove(path);
    if (!written) {
        if (earlier)
            ::rename(keptName.constData(), pathName.constData());
        else if (rewritten)
            QFile::remove(path);
    }
    ::unlink(keptName.constData());
    // A key removed by a write that failed is removed again by the next.
    if (written)
        known.clear();
    for (auto entry = values.cbegin(); entry != values.cend(); ++entry)
        known.insert(entry.key());
    return written;
}

SettingsFileWriter::SettingsFileWriter(const QString &filePath, Values onDisk, std::function<void()> finished,
                                       std::function<void()> beforeEachWrite)
    : m_state(std::make_shared<State>())
{
    m_state->path = filePath;
    m_state->finished = std::move(finished);
    m_state->beforeEachWrite = std::move(beforeEachWrite);
    const QStringList keys = onDisk.keys();
    m_state->known = QSet<QString>(keys.cbegin(), keys.cend());
    m_state->onDisk = std::move(onDisk);
    // The thread shares the state: one that outlives the bound at the end still has what it writes.
    m_state->thread = std::thread([state = m_state] { state->run(); });
}

SettingsFileWriter::~SettingsFileWriter()
{
    std::unique_lock lock(m_state->mutex);
    m_state->finished = nullptr;
    m_state->ending = true;
    m_state->changed.notify_all();
    const bool done = m_state->changed.wait_for(lock, endBound, [this] { return !m_state->waiting && !m_state->writing; });
    lock.unlock();
    if (done)
        m_state->thread.join();
    else
        m_state->thread.detach();
}

void SettingsFileWriter::write(Values values, quint64 generation)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->waiting.emplace(std::move(values), generation);
    m_state->changed.notify_all();
}

bool SettingsFileWriter::waitUntilWritten(std::chrono::milliseconds bound)
{
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_for(lock, bound, [this] { return !m_state->waiting && !m_state->writing; });
}

std::optional<SettingsFileWriter::Outcome> SettingsFileWriter::takeOutcome()
{
    const std::lock_guard lock(m_state->mutex);
    return std::exchange(m_state->outcome, std::nullopt);
}

void SettingsFileWriter::stopTelling()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->finished = nullptr;
}

} // namespace quorvel
