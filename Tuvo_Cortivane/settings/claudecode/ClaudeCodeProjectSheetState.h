#pragma once

#include "claudecode/CCBridgeRecords.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace quorvel {

// The form in which a Claude Code project is added or edited. It changes nothing itself: it hands the
// edited project back, or asks for its removal.
class ClaudeCodeProjectSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the Claude Code settings page")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString aliasText READ aliasText WRITE setAliasText NOTIFY changed)
    Q_PROPERTY(QString defaultBranch READ defaultBranch WRITE setDefaultBranch NOTIFY changed)
    Q_PROPERTY(QString repoPath READ repoPath CONSTANT)
    Q_PROPERTY(bool isNew READ isNew CONSTANT)
    Q_PROPERTY(QString confirmTitle READ confirmTitle CONSTANT)
    Q_PROPERTY(bool canCommit READ canCommit NOTIFY changed)
    Q_PROPERTY(QString branchError READ branchError NOTIFY changed)

public:
    struct Callbacks
    {
        std::function<void(std::optional<CCProject>)> onDone;
        std::function<void()> onDelete;
    };

    ClaudeCodeProjectSheetState(CCProject project, bool isNew, Callbacks callbacks, QObject *parent = nullptr);

    // A new project for a repository folder: named after the folder, its origin's default branch or "main".
    static CCProject fromRepositoryFolder(const QString &path);
    // A branch name git accepts for a new branch, that no option parser can take for a flag.
    static bool isValidBranchName(const QString &name);
    // Comma separated, each trimmed of spaces and tabs, empty ones dropped, order and duplicates kept.
    static QStringList aliasesFrom(const QString &text);

    QString name() const { return m_project.name; }
    void setName(const QString &name);
    QString aliasText() const { return m_aliasText; }
    void setAliasText(const QString &text);
    QString defaultBranch() const { return m_project.defaultBranch; }
    void setDefaultBranch(const QString &branch);
    QString repoPath() const { return m_project.repoPath; }
    bool isNew() const { return m_isNew; }
    QString confirmTitle() const;
    bool canCommit() const;
    QString branchError() const;
    const CCProject &project() const { return m_project; }

    Q_INVOKABLE void commit();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void remove();

Q_SIGNALS:
    void changed();

private:
    CCProject m_project;
    bool m_isNew;
    Callbacks m_callbacks;
    QString m_aliasText;
};

} // namespace quorvel
