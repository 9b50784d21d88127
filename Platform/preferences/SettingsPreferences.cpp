#include "SettingsPreferences.h"

#include "support/Clock.h"
#include "support/DamagedFile.h"
#include "support/DiskWriteNotices.h"
#include "support/Logger.h"

#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringDecoder>

#include <algorithm>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

// QSettings reads "/" as a group separator and "\" as an escape; keep every key one flat entry.
QString flatKey(const QString &key)
{
    QString flat = key;
    flat.replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    flat.replace(QLatin1Char('/'), QStringLiteral("%2F"));
    return flat;
}

// What QSettings writes: UTF-8 text of sections, comments and "key=value" lines, every control character
// but the line ends escaped.
bool isSettingsText(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t')
            return false;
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
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    // What a crash or a truncation leaves; this store never writes an empty file.
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || !isSettingsText(bytes))
        return true;
    file.close();
    return QSettings(filePath, QSettings::IniFormat).status() == QSettings::FormatError;
}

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

// QSettings writes by itself on a later turn of the event loop; the store writes instead, checked.
class WriteRequests final : public QObject
{
public:
    explicit WriteRequests(std::function<void()> write)
        : m_write(std::move(write))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return QObject::eventFilter(watched, event);
        m_write();
        return true;
    }

private:
    std::function<void()> m_write;
};

const Logger &preferencesLog()
{
    static const Logger log(QStringLiteral("Preferences"));
    return log;
}

} // namespace

SettingsPreferences::SettingsPreferences(const QString &filePath, Clock *clock, DiskWriteNotices *notices)
    : m_clock(clock ? *clock : Clock::system())
    , m_notices(notices ? *notices : DiskWriteNotices::shared())
{
    if (isDamagedSettingsFile(filePath)) {
        m_foundDamaged = true;
        m_damagedFileSetAside = setDamagedFileAside(filePath);
        preferencesLog()
            .warning(u"⚠️", m_damagedFileSetAside ? QStringLiteral("The preferences file was damaged; it was moved to ") + *m_damagedFileSetAside
                                                  : QStringLiteral("The preferences file was damaged and could not be moved aside: ") + filePath);
    }
    m_settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    m_writeRequests = std::make_unique<WriteRequests>([this] {
        // While a write fails, the next change and the retries write.
        if (!m_unwritten)
            writeChecked();
    });
    m_settings->installEventFilter(m_writeRequests.get());
}

SettingsPreferences::~SettingsPreferences()
{
    m_ending = true;
    // Not owed again when it fails: QSettings would then write unchecked on its way out.
    if (!writeChecked(false))
        preferencesLog().warning(u"⚠️", QStringLiteral("Some settings could not be written before the end."));
}

bool SettingsPreferences::writeChecked(bool oweAgainOnFailure)
{
    const QString path = m_settings->fileName();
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
    if (m_settings->status() == QSettings::NoError) {
        m_settings->sync();
    } else {
        // QSettings keeps its first error for good: a fresh one over the same file and the same unsaved values
        // (it writes them as it opens) tells how this write went. The earlier one's last write is checked here too.
        m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        m_settings->installEventFilter(m_writeRequests.get());
    }
    const QStringList keys = m_settings->allKeys();
    const bool rewritten = inode() != before;
    const bool written = m_settings->status() == QSettings::NoError && (!rewritten || holdsEveryKey(path, keys.size()));
    if (written && rewritten && keys.isEmpty() && QFileInfo(path).size() == 0)
        QFile::remove(path);
    if (!written) {
        if (earlier)
            ::rename(keptName.constData(), pathName.constData());
        else if (rewritten)
            QFile::remove(path);
        // What QSettings took as written is owed again; its own request to write is not taken while it fails.
        if (oweAgainOnFailure && m_settings->status() == QSettings::NoError) {
            for (const QString &key : keys)
                m_settings->setValue(key, m_settings->value(key));
        }
    }
    ::unlink(keptName.constData());
    const bool wasUnwritten = std::exchange(m_unwritten, !written);
    if (written) {
        m_retryTimer.reset();
        m_nextRetry = firstRetry;
        if (wasUnwritten)
            m_notices.kept(DiskWriteNotices::settings);
    } else {
        if (!m_ending && (!m_retryTimer || !m_retryTimer->isActive())) {
            m_retryTimer = m_clock.singleShot(m_nextRetry, [this] { queueWrite(); });
            m_nextRetry = std::min(m_nextRetry * 2, longestRetry);
        }
        m_notices.notKept(DiskWriteNotices::settings);
    }
    return written;
}

void SettingsPreferences::queueWrite()
{
    if (m_writeQueued)
        return;
    m_writeQueued = true;
    QMetaObject::invokeMethod(
        m_writeRequests.get(),
        [this] {
            m_writeQueued = false;
            writeChecked();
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
    return m_settings->value(flatKey(key));
}

void SettingsPreferences::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(flatKey(key), value);
    if (m_unwritten)
        queueWrite();
    announce(key);
}

void SettingsPreferences::remove(const QString &key)
{
    m_settings->remove(flatKey(key));
    if (m_unwritten)
        queueWrite();
    announce(key);
}

bool SettingsPreferences::contains(const QString &key) const
{
    return m_settings->contains(flatKey(key));
}

void SettingsPreferences::flush()
{
    writeChecked();
}

} // namespace quorvel
