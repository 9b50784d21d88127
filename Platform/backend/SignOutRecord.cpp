#include "SignOutRecord.h"

#include "support/StoredFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace quorvel {

SignOutRecord::SignOutRecord(QString filePath)
    : m_filePath(std::move(filePath))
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

bool SignOutRecord::holds(const QString &key) const
{
    return m_unreadable || m_keys.contains(key);
}

bool SignOutRecord::add(const QString &key)
{
    m_keys.insert(key);
    return write();
}

void SignOutRecord::drop(const QString &key)
{
    if (!m_keys.remove(key) && !m_unreadable)
        return;
    // The keyring has answered for the sign-in: an unreadable file said nothing more that still holds.
    m_unreadable = false;
    write();
}

bool SignOutRecord::write() const
{
    if (m_filePath.isEmpty())
        return true;
    if (m_keys.isEmpty())
        return QFile::remove(m_filePath) || !QFileInfo::exists(m_filePath);
    if (!StoredFile::ensureFolder(QFileInfo(m_filePath).absolutePath()))
        return false;
    QByteArray bytes;
    for (const QString &key : m_keys)
        bytes += key.toUtf8() + '\n';
    return StoredFile::writeAtomically(m_filePath, bytes);
}

} // namespace quorvel
