#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvel {

class ClaudeCodeBridge;
class ClaudeCodeProjectSheetState;
struct CCProject;

// The Claude Code page of the settings: the bridge switch and status, the claude tool and its token,
// the projects with their sheet, and the jobs started from Tuvo.
class ClaudeCodeSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(QString lastSyncText READ lastSyncText NOTIFY changed)
    Q_PROPERTY(QString lastError READ lastError NOTIFY changed)
    Q_PROPERTY(bool installed READ installed NOTIFY changed)
    Q_PROPERTY(QString installedText READ installedText NOTIFY changed)
    Q_PROPERTY(QString signedInText READ signedInText NOTIFY changed)
    Q_PROPERTY(bool showTokenBlock READ showTokenBlock NOTIFY changed)
    Q_PROPERTY(bool hasToken READ hasToken NOTIFY changed)
    Q_PROPERTY(QString tokenDraft READ tokenDraft WRITE setTokenDraft NOTIFY changed)
    Q_PROPERTY(bool canSaveToken READ canSaveToken NOTIFY changed)
    // Why the last Save or Remove of the token did not reach the keyring; empty once one did.
    Q_PROPERTY(QString tokenError READ tokenError NOTIFY changed)
    Q_PROPERTY(QVariantList projects READ projects NOTIFY changed)
    Q_PROPERTY(bool checkingProjects READ checkingProjects NOTIFY changed)
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY changed)
    Q_PROPERTY(QString saveError READ saveError NOTIFY changed)
    Q_PROPERTY(QVariantList runningJobs READ runningJobs NOTIFY changed)
    Q_PROPERTY(QVariantList recentJobs READ recentJobs NOTIFY changed)
    Q_PROPERTY(bool showNoJobs READ showNoJobs NOTIFY changed)
    Q_PROPERTY(ClaudeCodeProjectSheetState *sheet READ sheet NOTIFY sheetChanged)

public:
    static inline const QString setupCommand = QStringLiteral("claude setup-token");
    static inline const QString downloadAddress = QStringLiteral("https://claude.com/product/claude-code");
    // What a row says while the tool or the backend is being asked.
    static inline const QString checkingText = QStringLiteral("Checking…");

    // Over the shared bridge.
    explicit ClaudeCodeSettingsPageState(QObject *parent = nullptr);
    explicit ClaudeCodeSettingsPageState(ClaudeCodeBridge &bridge, QObject *parent = nullptr);
    ~ClaudeCodeSettingsPageState() override;

    bool enabled() const;
    void setEnabled(bool enabled);
    QString statusLine() const;
    QString lastSyncText() const;
    QString lastError() const;
    bool installed() const;
    QString installedText() const;
    QString signedInText() const;
    bool showTokenBlock() const;
    bool hasToken() const;
    QString tokenDraft() const { return m_tokenDraft; }
    QString tokenError() const { return m_tokenError; }
    static inline const QString tokenNotSavedSentence =
        QStringLiteral("Couldn't save the token: the system keyring didn't take it. Try again once it answers.");
    static inline const QString tokenNotRemovedSentence =
        QStringLiteral("Couldn't remove the token: the system keyring didn't answer, so it is still stored and in use. "
                       "Try again once it answers.");
    void setTokenDraft(const QString &draft);
    bool canSaveToken() const;
    QVariantList projects() const;
    // No project to show yet and a fetch out: the list says it is checking instead of "No projects yet".
    bool checkingProjects() const;
    // Repository folders of recent desktop chats that aren't projects yet.
    QVariantList suggestions() const;
    // At most five repository folders of the desktop app's chats, newest activity first.
    static QStringList computeSuggestions(const QString &configFolder);
    QString saveError() const { return m_saveError; }
    QVariantList runningJobs() const;
    QVariantList recentJobs() const;
    bool showNoJobs() const;
    ClaudeCodeProjectSheetState *sheet() const { return m_sheet; }

    // When the page is shown: the tool's state (joining a check already out) and, beside it, the projects.
    Q_INVOKABLE void load();
    Q_INVOKABLE void copySetupCommand();
    Q_INVOKABLE void saveToken();
    Q_INVOKABLE void removeToken();
    Q_INVOKABLE void editProject(int index);
    // The folder the directory chooser gave: a repository opens the sheet for a new project.
    Q_INVOKABLE void addRepositoryFolder(const QString &path);
    QCoro::Task<> addRepositoryFolderAsync(QString path);

Q_SIGNALS:
    void changed();
    void sheetChanged();

private:
    void setTokenError(const QString &sentence);
    void openSheet(const CCProject &project);
    void closeSheet();

    ClaudeCodeBridge &m_bridge;
    QString m_tokenDraft;
    QString m_tokenError;
    QString m_saveError;
    QPointer<ClaudeCodeProjectSheetState> m_sheet;
    QStringList m_suggestions;
};

} // namespace quorvel
