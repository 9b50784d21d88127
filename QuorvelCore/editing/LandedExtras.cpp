/*
 * Remembers which audio summary and translations were last saved for an open note, and settles
 * what an incoming copy of the note may replace. The record methods mark values as saved in two
 * AutosaveFields; reconcile() then asks each field for a decision and edits the incoming entry in
 * place.
 */
#include "editing/LandedExtras.h"

namespace quorvel {

LandedExtras::LandedExtras(const JournalEntry &entry)
    : m_listen(listenValue(entry), historyLimit)
    , m_translations(entry.translations, historyLimit)
{
}

LandedExtras::Listen LandedExtras::listenValue(const JournalEntry &entry)
{
    const QString path = entry.audioSummaryURL.value_or(QString());
    return {path, path.isEmpty() ? 0.0 : entry.audioSummaryDuration.value_or(0.0)};
}

void LandedExtras::recordSaved(const EntryArtifactWrite &write)
{
    // A write holding neither a listen nor translations leaves both fields untouched.
    if (const auto *listen = std::get_if<EntryArtifactWrite::Listen>(&write.value))
        m_listen.markSaved({listen->path, listen->path.isEmpty() ? 0.0 : listen->duration});
    else if (const auto *translations = std::get_if<EntryArtifactWrite::Translations>(&write.value))
        m_translations.markSaved(translations->translations);
}

void LandedExtras::recordListenSaved(const JournalEntry &entry)
{
    m_listen.markSaved(listenValue(entry));
}

void LandedExtras::reconcile(JournalEntry &incoming, const JournalEntry &local)
{
    const Listen savedListen = m_listen.saved();
    // Path and duration are put back together, so one copy's path never ends up with the other
    // copy's duration.
    if (m_listen.decideIncoming(listenValue(incoming), savedListen) != AutosaveField<Listen>::IncomingDecision::adopt) {
        incoming.audioSummaryURL = local.audioSummaryURL;
        incoming.audioSummaryDuration = local.audioSummaryDuration;
    }
    const Translations savedTranslations = m_translations.saved();
    if (m_translations.decideIncoming(incoming.translations, savedTranslations)
        != AutosaveField<Translations>::IncomingDecision::adopt) {
        incoming.translations = local.translations;
    }
}

} // namespace quorvel
