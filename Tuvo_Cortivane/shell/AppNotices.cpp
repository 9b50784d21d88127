/*
 * Holds a queue of sentences whose front is the text on show, so textChanged() goes out when the
 * front may have changed. post() appends and is held to one showing by m_said; say() goes to the
 * front and bypasses that record. dismiss() uncovers the next sentence but leaves m_said alone,
 * while withdraw() clears both.
 */
#include "AppNotices.h"

#include "gateway/SupabaseService.h"
#include "preferences/SettingsPreferences.h"
#include "support/DiskWriteNotices.h"

#include <QtCore/QFileInfo>
#include <QtQml/QJSEngine>

using namespace Qt::StringLiterals;

namespace quorvel {

AppNotices &AppNotices::shared()
{
    // Never destroyed: stores may report while the process ends.
    static AppNotices *const instance = new AppNotices();
    return *instance;
}

AppNotices *AppNotices::create(QQmlEngine *, QJSEngine *)
{
    AppNotices *instance = &shared();
    // Without this the QML engine would take ownership of the object create() returns and delete
    // it, though C++ code still uses it through shared().
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void AppNotices::post(const QString &sentence)
{
    if (sentence.isEmpty() || m_said.contains(sentence))
        return;
    m_said.insert(sentence);
    m_pending.append(sentence);
    // A sentence queued behind another leaves the text as it is; it shows later, when those before
    // it go.
    if (m_pending.size() == 1)
        Q_EMIT textChanged();
}

void AppNotices::say(const QString &sentence)
{
    if (sentence.isEmpty() || (!m_pending.isEmpty() && m_pending.constFirst() == sentence))
        return;
    // Moves a sentence already waiting to the front instead of listing it twice.
    m_pending.removeAll(sentence);
    m_pending.prepend(sentence);
    Q_EMIT textChanged();
}

void AppNotices::dismiss()
{
    if (m_pending.isEmpty())
        return;
    m_pending.removeFirst();
    Q_EMIT textChanged();
}

void AppNotices::withdraw(const QString &sentence)
{
    // Its cause has gone: should it come back, it is said again.
    m_said.remove(sentence);
    const qsizetype at = m_pending.indexOf(sentence);
    if (at < 0)
        return;
    m_pending.removeAt(at);
    if (at == 0)
        Q_EMIT textChanged();
}

QString AppNotices::settingsResetText(const SettingsPreferences &preferences)
{
    if (!preferences.damagedFileSetAside())
        return settingsResetSentence;
    return settingsResetSentence + u" The damaged file was kept as \u201c"_s
           + QFileInfo(*preferences.damagedFileSetAside()).fileName() + u"\u201d."_s;
}

void AppNotices::sayIfReset(const SettingsPreferences &preferences)
{
    if (preferences.foundDamaged())
        post(settingsResetText(preferences));
}

void AppNotices::follow(SupabaseService &service)
{
    const auto noteStoreProblem = [this, &service] {
        const QString problem = service.sessionStoreProblem();
        // Stores the new problem and withdraws the old one in one step. Going from A to an empty
        // problem removes A, and post() then ignores the empty sentence.
        if (problem != m_storeProblem)
            withdraw(std::exchange(m_storeProblem, problem));
        post(problem);
    };
    connect(&service, &SupabaseService::sessionStoreProblemChanged, this, noteStoreProblem);
    // Picks up a problem that arose before the connection was made.
    noteStoreProblem();
}

} // namespace quorvel

namespace quorvel {

void AppNotices::follow(DiskWriteNotices &notices)
{
    connect(&notices, &DiskWriteNotices::said, this, &AppNotices::post);
}

} // namespace quorvel
