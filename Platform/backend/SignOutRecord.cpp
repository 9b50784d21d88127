#include "SignOutRecord.h"

#include "support/StoredFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace quorvel {

SignOutRecord::SignOutRecord(QString filePath, Clock *clock)
    : m_filePath(std::move(filePath))
    , m_writer(std::make_unique<LatestFileWriter>(clock))
{
    if (m_filePath.isEmpty() || !QFileInfo::exists(m_filePath))
        return;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_unreadable = true;
        return;
    }
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            m_keys.insert(QString::fromUtf8(line.trimmed()));
    }
}

SignOutRecord::~SignOutRecord() = default;

bool SignOutRecord::holds(const QString &key) const
{
    return m_unreadable || m_keys.contains(key);
}

void SignOutRecord::add(const QString &key)
{
    m_keys.insert(key);
    write();
}

void SignOutRecord::drop(const QString &key)
{
    if (!m_keys.remove(key) && !m_unreadable)
        return;
    // The keyring has answered for the sign-in: an unreadable file said nothing more that still holds.
    m_unreadable = false;
    write();
}

QCoro::Task<bool> SignOutRecord::kept()
{
    if (m_filePath.isEmpty())
        co_return true;
    co_return co_await m_writer->settled(m_filePath);
}

void SignOutRecord::write()
{
    if (m_filePath.isEmpty())
        return;
    if (m_keys.isEmpty()) {
        m_writer->submit({m_filePath, std::nullopt});
        return;
    }
    QByteArray bytes;
    for (const QString &key : m_keys)
        bytes += key.toUtf8() + '\n';
    m_writer->submit({m_filePath, bytes});
}

} // namespace quorvel
