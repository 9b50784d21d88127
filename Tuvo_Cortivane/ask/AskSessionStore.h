#pragma once

#include "AskDodorViewModel.h"

#include "assistant/AskSessionArchive.h"
#include "assistant/AskSessionArchiveFile.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

class Clock;
class SupabaseService;

// The live Ask chats of the signed-in account, one per scope, and their file: chats survive leaving the
// screen and a restart. A model of one account never writes another's file; an account change drops the
// live chats, a sign-out also deletes the file ("ask-sessions.json"); another account's file is dropped
// at its first read. AskSharedStore.cpp wires the shared services.
class AskSessionStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Collaborators
    {
        SupabaseService &gateway;
        Clock &clock;
        // No file: nothing is read or written.
        std::optional<AskSessionArchiveFile> file;
        // What each new chat reaches; persisting goes through the store.
        std::function<AskDodorServices()> services;
    };

    explicit AskSessionStore(Collaborators collaborators, QObject *parent = nullptr);
    ~AskSessionStore() override;

    static AskSessionStore &shared();
    static AskSessionStore *create(QQmlEngine *, QJSEngine *);

    AskDodorViewModel *model(std::optional<QUuid> projectId, std::optional<QString> projectName,
                             const QSet<QUuid> &pinnedEntryIds);
    // For QML: empty texts for no project and no name; the order of the pinned ids does not count.
    Q_INVOKABLE quorvel::AskDodorViewModel *model(const QString &projectId, const QString &projectName,
                                                  const QStringList &pinnedEntryIds);
    void persist(AskDodorViewModel &model);

    qsizetype liveModelCount() const { return m_liveModels.size(); }

private:
    void onSignedInChanged(bool signedIn);
    void syncAccount();
    AskSessionArchive &loadArchive(const QString &accountId);
    void writeArchive(const AskSessionArchive &archive);
    void handleSignOut();
    void dropLiveModels();
    std::optional<QString> signedInAccount() const;

    SupabaseService &m_gateway;
    Clock &m_clock;
    std::optional<AskSessionArchiveFile> m_file;
    std::function<AskDodorServices()> m_services;

    QHash<QString, AskDodorViewModel *> m_liveModels;
    std::optional<QString> m_accountId;
    std::optional<AskSessionArchive> m_archive;
    bool m_hasBeenAuthenticated = false;
};

} // namespace quorvel
