/*
 * Ties one composer to one key of the account's draft store, where keep() removes, skips or stores
 * the text and restore() reads it back.
 */
#include "editing/ComposerDraft.h"

#include "editing/AccountDraftStore.h"
#include "support/TextRules.h"

namespace quorvel {

ComposerDraft::ComposerDraft(QString key, AccountDraftStore *store)
    : m_store(store ? *store : AccountDraftStore::composerDrafts())
    , m_key(std::move(key))
{
}

std::optional<QString> ComposerDraft::restore() const
{
    const std::optional<Json> kept = m_store.value(m_key);
    if (!kept || !kept->is_string())
        return std::nullopt;
    QString text = QString::fromStdString(kept->get<std::string>());
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void ComposerDraft::keep(const QString &text)
{
    // Only this test trims: " hi " is stored with its spaces, while a text of spaces alone removes
    // the draft.
    if (trimmedWhitespaceAndNewlines(text).isEmpty()) {
        m_store.remove(m_key);
        return;
    }
    // An unchanged text stops here, because setValue() would submit the whole file again.
    const std::optional<Json> kept = m_store.value(m_key);
    if (kept && kept->is_string() && QString::fromStdString(kept->get<std::string>()) == text)
        return;
    m_store.setValue(m_key, Json(text.toStdString()));
}

} // namespace quorvel
