#pragma once

#include "account/ConnectorToken.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

class SecretClipboard;

// A token just generated, handed to the sheet that shows it once.
struct NewTokenPayload
{
    QString raw;
    MCPTokenRecord record;
};

// The sheet that shows a new connector token exactly once: the address, the token and the Claude Code
// command, each with its copy button. The token lives only here; the page drops this object on Done.
class NewMCPTokenSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the connectors page for each new token")
    Q_PROPERTY(QString serverURL READ serverURL CONSTANT)
    Q_PROPERTY(QString rawToken READ rawToken CONSTANT)
    Q_PROPERTY(QString claudeCodeCommand READ claudeCodeCommand CONSTANT)
    // Empty for a token that reaches the whole dodor.
    Q_PROPERTY(QString scope READ scopeText CONSTANT)
    Q_PROPERTY(QString scopeLine READ scopeLine CONSTANT)
    Q_PROPERTY(bool tokenCopied READ tokenCopied NOTIFY copiedChanged)
    Q_PROPERTY(bool urlCopied READ urlCopied NOTIFY copiedChanged)
    Q_PROPERTY(bool commandCopied READ commandCopied NOTIFY copiedChanged)

public:
    NewMCPTokenSheetState(NewTokenPayload payload, std::optional<QString> scope, SecretClipboard &clipboard,
                          QObject *parent = nullptr);

    static QString claudeCodeCommandFor(const QString &serverURL, const QString &rawToken);

    QString serverURL() const;
    QString rawToken() const { return m_payload.raw; }
    const MCPTokenRecord &record() const { return m_payload.record; }
    QString claudeCodeCommand() const;
    const std::optional<QString> &scope() const { return m_scope; }
    QString scopeText() const { return m_scope.value_or(QString()); }
    QString scopeLine() const;
    bool tokenCopied() const { return m_tokenCopied; }
    bool urlCopied() const { return m_urlCopied; }
    bool commandCopied() const { return m_commandCopied; }

    Q_INVOKABLE void copyURL();
    Q_INVOKABLE void copyToken();
    Q_INVOKABLE void copyCommand();
    // Done: asks the page to close the sheet.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void copiedChanged();
    void dismissRequested();

private:
    void markCopied(bool &flag);

    NewTokenPayload m_payload;
    std::optional<QString> m_scope;
    QPointer<SecretClipboard> m_clipboard;
    bool m_tokenCopied = false;
    bool m_urlCopied = false;
    bool m_commandCopied = false;
};

} // namespace quorvel
