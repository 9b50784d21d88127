#pragma once

#include "account/ConnectorToken.h"
#include "planning/Project.h"
#include "support/LatestLoad.h"

#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ConnectorTokenGateway;
class NewMCPTokenSheetState;
class ProjectGateway;
class SafeLinkOpener;
class SecretClipboard;
class SupabaseService;

// The Claude Connectors page: the hosted MCP address, the personal access tokens with their reach and
// last use, the form that generates one (optionally limited to projects) and Revoke. A new token goes
// to the sheet that shows it once; this page holds it only while that sheet is open, and never past a change
// of account: the change closes the sheet, and a token made for the previous account opens nothing.
// Reach lines come from MCPTokenRecord::projectScopeSummary, usage lines from namedRelativeDate (ICU's
// relative formatter) and a CLDR skeleton.
class ConnectorsSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString serverURL READ serverURL CONSTANT)
    // [{id, label, scope, usage}]; scope is empty for a whole-dodor token.
    Q_PROPERTY(QVariantList tokens READ tokens NOTIFY tokensChanged)
    Q_PROPERTY(bool isLoadingTokens READ isLoadingTokens NOTIFY tokensChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString newTokenLabel READ newTokenLabel WRITE setNewTokenLabel NOTIFY formChanged)
    Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY formChanged)
    Q_PROPERTY(bool canGenerate READ canGenerate NOTIFY formChanged)
    // [{id, name, chosen}] in name order.
    Q_PROPERTY(QVariantList projects READ projectRows NOTIFY formChanged)
    Q_PROPERTY(bool wholeDodorChosen READ wholeDodorChosen NOTIFY formChanged)
    Q_PROPERTY(QString accessMenuLabel READ accessMenuLabel NOTIFY formChanged)
    Q_PROPERTY(QString accessMenuHelp READ accessMenuHelp NOTIFY formChanged)
    Q_PROPERTY(bool accessMenuEnabled READ accessMenuEnabled NOTIFY formChanged)
    Q_PROPERTY(QString accessCaption READ accessCaption NOTIFY formChanged)
    Q_PROPERTY(NewMCPTokenSheetState *newTokenSheet READ newTokenSheet NOTIFY newTokenSheetChanged)

public:
    static inline const QString defaultTokenLabel = QStringLiteral("Claude Desktop");

    // Over the shared gateway, link opener, clipboard and the system clock.
    explicit ConnectorsSettingsPageState(QObject *parent = nullptr);
    ConnectorsSettingsPageState(SupabaseService &service, SafeLinkOpener *opener, SecretClipboard &clipboard,
                                Clock &clock, QObject *parent = nullptr);
    ~ConnectorsSettingsPageState() override;

    // "Whole dodor", "Only: <name>" or "Only: <n> projects" for the chosen ids that name a loaded project.
    static QString accessMenuLabelFor(const QList<QUuid> &chosen, const QList<Project> &projects);
    // The reach line of a token; none when it reaches the whole dodor. Counts only until the projects load.
    static std::optional<QString> scopeSummary(const MCPTokenRecord &token, const QHash<QUuid, QString> &names,
                                                  bool projectsLoaded);
    // "Created <date, time> · Never used" or "… · Last used <relative date>".
    static QString usageLine(const MCPTokenRecord &token, const QDateTime &now, const QString &localeId);
    // Name order, localized and case-insensitive; equal names keep their order.
    static QList<Project> sortedByName(QList<Project> projects, const QLocale &locale = QLocale());

    QString serverURL() const;
    QVariantList tokens() const;
    const QList<MCPTokenRecord> &tokenList() const { return m_tokens; }
    bool isLoadingTokens() const { return m_isLoadingTokens; }
    QString errorText() const { return m_error.value_or(QString()); }
    QString newTokenLabel() const { return m_newTokenLabel; }
    void setNewTokenLabel(const QString &label);
    bool isGenerating() const { return m_isGenerating; }
    bool canGenerate() const;
    QVariantList projectRows() const;
    const QList<Project> &projects() const { return m_projects; }
    bool projectsLoaded() const { return m_projectsLoaded; }
    const QList<QUuid> &chosenProjectIds() const { return m_chosenProjectIds; }
    bool wholeDodorChosen() const { return m_chosenProjectIds.isEmpty(); }
    QString accessMenuLabel() const { return accessMenuLabelFor(m_chosenProjectIds, m_projects); }
    QString accessMenuHelp() const;
    bool accessMenuEnabled() const { return !m_projects.isEmpty() || !m_chosenProjectIds.isEmpty(); }
    QString accessCaption() const;
    NewMCPTokenSheetState *newTokenSheet() const { return m_newTokenSheet; }

    // The page came on screen: loads tokens and projects for the signed-in user.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void copyServerURL();
    Q_INVOKABLE void openStarterSkills();
    Q_INVOKABLE void chooseWholeDodor();
    Q_INVOKABLE void setProjectChosen(const QString &projectId, bool chosen);
    Q_INVOKABLE void generateToken();
    Q_INVOKABLE void revokeToken(const QString &tokenId);
    // Closes the new-token sheet and drops the token it showed.
    Q_INVOKABLE void dismissNewToken();

Q_SIGNALS:
    void tokensChanged();
    void errorTextChanged();
    void formChanged();
    void newTokenSheetChanged();

private:
    void userChanged();
    void reload();
    void setError(std::optional<QString> error);
    QHash<QUuid, QString> projectNamesById() const;
    QCoro::Task<> loadTokens();
    QCoro::Task<> loadProjects();
    QCoro::Task<> runGenerate(QString label, std::optional<QList<QUuid>> projectIds, quint64 account);
    void forgetNewToken();
    QCoro::Task<> runRevoke(QUuid tokenId);

    QPointer<SupabaseService> m_service;
    QPointer<SafeLinkOpener> m_opener;
    SecretClipboard &m_clipboard;
    Clock &m_clock;
    std::shared_ptr<ConnectorTokenGateway> m_gateway;
    std::shared_ptr<ProjectGateway> m_projectGateway;
    bool m_appeared = false;
    std::optional<QUuid> m_loadedUserId;
    // The signed-in user this page last saw, and a count of its changes that a generation's answer carries.
    std::optional<QUuid> m_userId;
    quint64 m_account = 0;
    LatestLoad m_tokenLoads;
    LatestLoad m_projectLoads;

    QList<MCPTokenRecord> m_tokens;
    bool m_isLoadingTokens = false;
    std::optional<QString> m_error;
    QString m_newTokenLabel = defaultTokenLabel;
    bool m_isGenerating = false;
    QList<Project> m_projects;
    bool m_projectsLoaded = false;
    QList<QUuid> m_chosenProjectIds;
    NewMCPTokenSheetState *m_newTokenSheet = nullptr;
};

} // namespace quorvel
