#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quorvel {

class Clock;
class LatestFileWriter;

// The stored sign-ins that have ended while the keyring may still hold them (a sign-out, an account switch, a
// session the server ended, with a keyring that has not answered yet). It is read back without the keyring, so
// the next start never restores a sign-in the window showed as ended. It holds key names only, never a secret:
// a file of its own beside the settings, or memory alone when it is given no file. A file that cannot be read
// counts every key as ended: signing in again is the safe side. Memory answers at once; the file is written by
// a stored-file writer, newest content last, and a write that fails is tried again on `clock`.
class SignOutRecord
{
public:
    // `clock`: none is the system clock.
    explicit SignOutRecord(QString filePath = {}, Clock *clock = nullptr);
    // Waits for the file to hold the last change.
    ~SignOutRecord();
    SignOutRecord(const SignOutRecord &) = delete;
    SignOutRecord &operator=(const SignOutRecord &) = delete;

    bool holds(const QString &key) const;
    void add(const QString &key);
    void drop(const QString &key);
    // Once every change so far was tried on disk: false when the file could not be written (memory holds it all
    // the same). The record may be gone when it answers.
    QCoro::Task<bool> kept();

    const QString &filePath() const { return m_filePath; }

private:
    void write();

    QString m_filePath;
    QSet<QString> m_keys;
    bool m_unreadable = false;
    std::unique_ptr<LatestFileWriter> m_writer;
};

} // namespace quorvel
