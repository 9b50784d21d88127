#pragma once

#include <QtCore/QString>

#include <optional>

namespace quorvel {

class AccountDraftStore;

// One composer's unsent text (the dashboard's, a note page's or a project's), kept on this computer for the signed-in account as it is typed, so a
// crash or a killed process does not lose it: put back when the composer is made again, gone once it
// was sent (the composer empties) or the user emptied it.
class ComposerDraft
{
public:
    static inline const QString dashboard = QStringLiteral("dashboard");
    static QString notePage(const QString &noteIdText) { return QStringLiteral("note/") + noteIdText; }
    static QString project(const QString &projectIdText) { return QStringLiteral("project/") + projectIdText; }

    // None: the app's composer drafts.
    explicit ComposerDraft(QString key, AccountDraftStore *store = nullptr);

    // The text kept for this composer; none when there is nothing.
    std::optional<QString> restore() const;
    void keep(const QString &text);

private:
    AccountDraftStore &m_store;
    QString m_key;
};

} // namespace quorvel
