#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>

namespace quorvel {

// The stored sign-ins that have ended while the keyring may still hold them (a sign-out, an account switch, a
// session the server ended, with a keyring that has not answered yet). It is read back without the keyring, so
// the next start never restores a sign-in the window showed as ended. It holds key names only, never a secret:
// a file of its own beside the settings, or memory alone when it is given no file. A file that cannot be read
// counts every key as ended: signing in again is the safe side.
class SignOutRecord
{
public:
    explicit SignOutRecord(QString filePath = {});

    bool holds(const QString &key) const;
    // On disk before it returns; false when the file could not be written (memory holds it all the same).
    bool add(const QString &key);
    void drop(const QString &key);

    const QString &filePath() const { return m_filePath; }

private:
    bool write() const;

    QString m_filePath;
    QSet<QString> m_keys;
    bool m_unreadable = false;
};

} // namespace quorvel
