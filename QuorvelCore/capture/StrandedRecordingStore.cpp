/*
 * Keeps an in-memory list that mirrors one preferences value. The constructor reads that value
 * once; afterwards each mutator builds a complete next list and passes it to publish, which swaps
 * it in, writes it and signals. A call that would change nothing returns before publish, so it
 * causes neither a write nor a signal.
 */
#include "capture/StrandedRecordingStore.h"

#include "preferences/Preferences.h"
#include "preferences/SettingsPreferences.h"
#include "support/JsonDecodingError.h"

#include <algorithm>

namespace quorvel {

StrandedRecordingStore::StrandedRecordingStore(Preferences &defaults, QString key, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_key(std::move(key))
{
    load();
}

StrandedRecordingStore &StrandedRecordingStore::shared()
{
    // The pointer is static and the object is not deleted here, so the reference stays usable
    // while other statics are destroyed at exit.
    static StrandedRecordingStore *store = new StrandedRecordingStore(SettingsPreferences::standard(), defaultKey);
    return *store;
}

void StrandedRecordingStore::load()
{
    const QVariant stored = m_defaults.value(m_key);
    // A value of another type, or an invalid QVariant, leaves the list empty.
    if (stored.typeId() != QMetaType::QByteArray)
        return;
    // One unreadable entry empties the whole list; the stored value stays until the next write.
    const std::optional<Json> json = tryParseJson(stored.toByteArray());
    if (!json || !json->is_array())
        return;
    try {
        m_all = JsonValueCoding<QList<StrandedRecording>>::decode(*json, JsonOptions{});
    } catch (const JsonDecodingError &) {
        m_all.clear();
    }
}

void StrandedRecordingStore::write()
{
    const Json json = JsonValueCoding<QList<StrandedRecording>>::encode(m_all, JsonOptions{});
    m_defaults.setBytes(m_key, QByteArray::fromStdString(json.dump()));
}

void StrandedRecordingStore::publish(QList<StrandedRecording> recordings)
{
    // The order matters: a slot connected to allChanged that calls all() must find the new list,
    // already handed to the preferences.
    m_all = std::move(recordings);
    write();
    Q_EMIT allChanged();
}

void StrandedRecordingStore::add(const StrandedRecording &recording)
{
    const auto sameId = [&recording](const StrandedRecording &listed) { return listed.id == recording.id; };
    if (std::any_of(m_all.cbegin(), m_all.cend(), sameId))
        return;
    QList<StrandedRecording> next;
    for (const StrandedRecording &listed : std::as_const(m_all)) {
        // One common name is enough to drop the whole listed entry: adding [b, c] removes a listed
        // [a, b], and a goes with it.
        const bool sharesFile = std::any_of(listed.fileNames.cbegin(), listed.fileNames.cend(),
                                            [&recording](const QString &name) { return recording.fileNames.contains(name); });
        if (!sharesFile)
            next.append(listed);
    }
    next.append(recording);
    // Entries with equal capturedAt keep their order, so the one just appended lands after older
    // entries of the same time.
    std::stable_sort(next.begin(), next.end(),
                     [](const StrandedRecording &a, const StrandedRecording &b) { return a.capturedAt > b.capturedAt; });
    publish(std::move(next));
}

void StrandedRecordingStore::remove(const QUuid &id)
{
    QList<StrandedRecording> next = m_all;
    const qsizetype removed = next.removeIf([&id](const StrandedRecording &listed) { return listed.id == id; });
    if (removed > 0)
        publish(std::move(next));
}

void StrandedRecordingStore::removeAll()
{
    if (!m_all.isEmpty())
        publish({});
}

} // namespace quorvel
