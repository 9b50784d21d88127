/*
 * Keeps settings in an in-memory map and mirrors them to an INI file through a background writer.
 * Opening the store checks the file, loads the map and only then creates the writer from it. A
 * change updates the map, queues a write on the event loop and announces the key; the writer's
 * answer comes back through the event loop to takeOutcome(), which steers the retries and the
 * notices. flush() and the destructor skip the queue and wait for the writer up to a bound.
 */
#include "SettingsPreferences.h"

#include "SettingsFileWriter.h"

#include "support/Clock.h"
#include "support/DamagedFile.h"
#include "support/DiskWriteNotices.h"
#include "support/Logger.h"

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringDecoder>

#include <algorithm>
#include <utility>

namespace quorvel {

namespace {

// QSettings reads "/" as a group separator and "\" as an escape; keep every key one flat entry.
QString flatKey(const QString &key)
{
    // "a/b\c" becomes "a%2Fb%5Cc". Lookups and changes both pass through here, so they meet at the
    // same entry.
    QString flat = key;
    flat.replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    flat.replace(QLatin1Char('/'), QStringLiteral("%2F"));
    return flat;
}

// What QSettings writes: UTF-8 text of sections, comments and "key=value" lines, every control character
// but the line ends escaped.
bool isSettingsText(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of holding it for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    // Zero bytes are valid UTF-8, so a file filled with them gets past the decoder and is caught
    // here.
    for (const QChar c : text)
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t')
            return false;
    // "volume=3" passes, while a torn "volu" condemns the whole file.
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#') || trimmed.contains(u'=')
            || (trimmed.startsWith(u'[') && trimmed.endsWith(u']')))
            continue;
        return false;
    }
    return true;
}

bool isDamagedSettingsFile(const QString &filePath)
{
    QFile file(filePath);
    // A missing file is a new store, and one that cannot be opened is not judged, so neither is
    // moved aside.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    // What a crash or a truncation leaves; this store never writes an empty file.
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || !isSettingsText(bytes))
        return true;
    file.close();
    return QSettings(filePath, QSettings::IniFormat).status() == QSettings::FormatError;
}

const Logger &preferencesLog()
{
    static const Logger log(QStringLiteral("Preferences"));
    return log;
}

} // namespace

SettingsPreferences::SettingsPreferences(const QString &filePath, Clock *clock, DiskWriteNotices *notices,
                                         std::function<void()> beforeEachWrite)
    : m_clock(clock ? *clock : Clock::system())
    , m_notices(notices ? *notices : DiskWriteNotices::shared())
    , m_filePath(filePath)
    , m_writeRequests(std::make_unique<QObject>())
{
    if (isDamagedSettingsFile(filePath)) {
        m_foundDamaged = true;
        m_damagedFileSetAside = setDamagedFileAside(filePath);
        preferencesLog()
            .warning(u"⚠️", m_damagedFileSetAside ? QStringLiteral("The preferences file was damaged; it was moved to ") + *m_damagedFileSetAside
                                                  : QStringLiteral("The preferences file was damaged and could not be moved aside: ") + filePath);
    }
    {
        // The names in the file are already flat, so they go into the map without flatKey().
        const QSettings file(filePath, QSettings::IniFormat);
        const QStringList keys = file.allKeys();
        for (const QString &key : keys)
            m_values.insert(key, file.value(key));
    }
    m_writer = std::make_unique<SettingsFileWriter>(
        filePath, m_values,
        [receiver = m_writeRequests.get(), this] {
            // Only posts: takeOutcome() runs on the receiver's thread, and a call still queued
            // when the receiver is destroyed is dropped.
            QMetaObject::invokeMethod(receiver, [this] { takeOutcome(); }, Qt::QueuedConnection);
        },
        std::move(beforeEachWrite));
}

SettingsPreferences::~SettingsPreferences()
{
    m_ending = true;
    // Telling stops first, so the last write posts nothing to an object that is going away; its
    // outcome is fetched directly below.
    m_writer->stopTelling();
    m_writer->write(m_values, ++m_generation);
    const bool done = m_writer->waitUntilWritten(SettingsFileWriter::endBound);
    const std::optional<SettingsFileWriter::Outcome> outcome = m_writer->takeOutcome();
    if (!done || !outcome || !outcome->written)
        preferencesLog().warning(u"⚠️", QStringLiteral("Some settings could not be written before the end."));
    m_writer.reset();
}

void SettingsPreferences::handOver()
{
    m_writer->write(m_values, ++m_generation);
}

void SettingsPreferences::takeOutcome()
{
    // flush() comes here as well as the writer's queued call, so finding no outcome is normal and
    // changes nothing.
    const std::optional<SettingsFileWriter::Outcome> outcome = m_writer->takeOutcome();
    if (!outcome)
        return;
    const bool wasUnwritten = std::exchange(m_unwritten, !outcome->written);
    if (outcome->written) {
        m_retryTimer.reset();
        m_nextRetry = firstRetry;
        if (wasUnwritten)
            m_notices.kept(DiskWriteNotices::settings);
    } else {
        // A running timer is left alone, so failures of newer changes neither postpone the retry
        // nor lengthen the delay. The delays go 5, 10, 20, 40, 80, 160 and then 300 seconds, until
        // a write succeeds and resets them.
        if (!m_ending && (!m_retryTimer || !m_retryTimer->isActive())) {
            m_retryTimer = m_clock.singleShot(m_nextRetry, [this] { queueWrite(); });
            m_nextRetry = std::min(m_nextRetry * 2, longestRetry);
        }
        m_notices.notKept(DiskWriteNotices::settings);
    }
}

void SettingsPreferences::queueWrite()
{
    if (m_writeQueued)
        return;
    m_writeQueued = true;
    // Changes made in one turn are one write.
    QMetaObject::invokeMethod(
        m_writeRequests.get(),
        [this] {
            // Cleared before the hand-over, so a later change queues a write of its own.
            m_writeQueued = false;
            handOver();
        },
        Qt::QueuedConnection);
}

QString SettingsPreferences::filePathForStore(const QString &storeName)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Quorvel/")
        + storeName + QStringLiteral(".conf");
}

SettingsPreferences &SettingsPreferences::standard()
{
    static SettingsPreferences preferences(filePathForStore(QStringLiteral("preferences")));
    return preferences;
}

SettingsPreferences &SettingsPreferences::appGroup()
{
    static SettingsPreferences preferences(filePathForStore(QStringLiteral("group")));
    return preferences;
}

QVariant SettingsPreferences::value(const QString &key) const
{
    return m_values.value(flatKey(key));
}

void SettingsPreferences::setValue(const QString &key, const QVariant &value)
{
    // The map changes before the announcement, so a listener that reads the key at once gets the
    // new value. An equal value is written and announced too.
    m_values.insert(flatKey(key), value);
    queueWrite();
    announce(key);
}

void SettingsPreferences::remove(const QString &key)
{
    m_values.remove(flatKey(key));
    queueWrite();
    announce(key);
}

bool SettingsPreferences::contains(const QString &key) const
{
    return m_values.contains(flatKey(key));
}

void SettingsPreferences::flush()
{
    // Does not wait for a queued write; that one still runs later and hands over again.
    handOver();
    if (!m_writer->waitUntilWritten(flushBound))
        preferencesLog().warning(u"⚠️", QStringLiteral("The settings are still being written."));
    // Taken here so that hasUnwritten() is current on return, without waiting for the event loop.
    takeOutcome();
}

} // namespace quorvel
