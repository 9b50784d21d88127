#pragma once

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

class DiskWriteNotices;
class SettingsPreferences;
class SupabaseService;

// Sentences the main window shows once, above its content, until the user dismisses them: something
// the app had to do without being asked (settings reset after their file was found damaged) or could not
// do (the sign-in not kept in the keyring, a file the full disk would not take). Each sentence is said once per run, however often it is posted,
// until it is withdrawn: a cause that comes back is said again.
class AppNotices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    static inline const QString settingsResetSentence =
        QStringLiteral("Your settings couldn't be read, so they were reset to their defaults.");

    static AppNotices &shared();
    static AppNotices *create(QQmlEngine *, QJSEngine *);

    // The sentence shown now; empty when there is none.
    QString text() const { return m_pending.isEmpty() ? QString() : m_pending.constFirst(); }
    void post(const QString &sentence);
    // The user closed the sentence shown; the next one, if any, takes its place.
    Q_INVOKABLE void dismiss();
    // What the user's own action just met (a link or program that opened nothing): shown at once, before what
    // waits, each time it happens.
    void say(const QString &sentence);
    // A sentence that no longer holds goes, shown or waiting; posted again, it shows again.
    void withdraw(const QString &sentence);

    // Says that the settings were reset when their file was found damaged at this start.
    void sayIfReset(const SettingsPreferences &preferences);
    // Says the sign-in store's problems as they come (a session the keyring did not keep); one that no
    // longer holds goes, so the one that does is seen at once.
    void follow(SupabaseService &service);
    // Says what a full disk keeps off it, as the stores report it.
    void follow(DiskWriteNotices &notices);

    // The sentence for preferences found damaged, naming the file kept aside.
    static QString settingsResetText(const SettingsPreferences &preferences);

Q_SIGNALS:
    void textChanged();

protected:
    AppNotices() = default;

private:
    QStringList m_pending;
    QSet<QString> m_said;
    QString m_storeProblem;
};

} // namespace quorvel
