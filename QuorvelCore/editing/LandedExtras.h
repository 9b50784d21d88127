#pragma once

#include "notes/ArtifactKind.h"
#include "notes/AutosaveField.h"
#include "notes/JournalEntry.h"

#include <QtCore/QMap>
#include <QtCore/QString>

namespace quorvel {

// Keeps the audio summary and the translations of an open note safe from stale server copies.
class LandedExtras
{
public:
    struct Listen
    {
        QString path;
        double duration = 0;
        friend bool operator==(const Listen &, const Listen &) = default;
    };
    using Translations = QMap<QString, QString>;

    static constexpr int historyLimit = 32;

    explicit LandedExtras(const JournalEntry &entry);

    // The note's audio path (empty when absent) and duration (0 when absent or without a path).
    static Listen listenValue(const JournalEntry &entry);

    // After the owner stored `write`: listen and translation writes become the saved values.
    void recordSaved(const EntryArtifactWrite &write);
    void recordListenSaved(const JournalEntry &entry);
    // Keeps `local`'s audio summary and translations in `incoming` unless the server's are news.
    void reconcile(JournalEntry &incoming, const JournalEntry &local);

    AutosaveField<Listen> &listen() { return m_listen; }
    AutosaveField<Translations> &translations() { return m_translations; }

private:
    AutosaveField<Listen> m_listen;
    AutosaveField<Translations> m_translations;
};

} // namespace quorvel
