/*
 * Turns the variants a store returns into typed answers and passes its announcements on to
 * listeners. The typed readers go through the store's own value(), so nothing is cached here.
 */
#include "Preferences.h"

#include "PreferenceChanges.h"

namespace quorvel {

namespace {

// Text-backed stores hand scalars back as strings: accept those where they parse cleanly.
std::optional<bool> toBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // An integer 1 passes through here as "1" and reads as true; "yes" or 2 gives nullopt.
    const QString text = value.toString().trimmed().toLower();
    if (text == u"true" || text == u"1")
        return true;
    if (text == u"false" || text == u"0")
        return false;
    return std::nullopt;
}

} // namespace

Preferences::Preferences() = default;
// Defined where PreferenceChanges is complete, as unique_ptr needs that to delete it.
Preferences::~Preferences() = default;
Preferences::Preferences(const Preferences &) {}
Preferences &Preferences::operator=(const Preferences &)
{
    // The target keeps its own m_changes, so its listeners stay connected.
    return *this;
}

PreferenceChanges &Preferences::changes() const
{
    // Made on first request; until then announce() has nobody to tell.
    if (!m_changes)
        m_changes = std::make_unique<PreferenceChanges>();
    return *m_changes;
}

void Preferences::announce(const QString &key)
{
    if (m_changes)
        Q_EMIT m_changes->changed(key);
}

std::optional<bool> Preferences::boolValue(const QString &key) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return std::nullopt;
    return toBool(v);
}

std::optional<int> Preferences::intValue(const QString &key) const
{
    const QVariant v = value(key);
    // An invalid variant leaves this false, as text like "12abc" does, so a missing key needs no
    // check of its own.
    bool ok = false;
    const int result = v.toInt(&ok);
    return ok ? std::optional<int>(result) : std::nullopt;
}

std::optional<double> Preferences::doubleValue(const QString &key) const
{
    const QVariant v = value(key);
    bool ok = false;
    const double result = v.toDouble(&ok);
    return ok ? std::optional<double>(result) : std::nullopt;
}

std::optional<QString> Preferences::stringValue(const QString &key) const
{
    const QVariant v = value(key);
    if (!v.isValid() || !v.canConvert<QString>())
        return std::nullopt;
    return v.toString();
}

std::optional<QStringList> Preferences::stringListValue(const QString &key) const
{
    // Asked first because an invalid variant alone could mean a missing key or an empty list.
    if (!contains(key))
        return std::nullopt;
    const QVariant v = value(key);
    // An empty list is stored as no value at all by text-backed stores.
    if (!v.isValid())
        return QStringList{};
    if (!v.canConvert<QStringList>())
        return std::nullopt;
    return v.toStringList();
}

std::optional<QByteArray> Preferences::bytesValue(const QString &key) const
{
    const QVariant v = value(key);
    if (!v.isValid() || !v.canConvert<QByteArray>())
        return std::nullopt;
    return v.toByteArray();
}

std::optional<QDateTime> Preferences::dateValue(const QString &key) const
{
    const QVariant v = value(key);
    // Stricter than the other readers: a date held as text is not parsed and gives nullopt.
    if (v.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    const QDateTime date = v.toDateTime();
    // UTC matches what setDate stores, whichever zone a direct setValue used.
    return date.isValid() ? std::optional<QDateTime>(date.toUTC()) : std::nullopt;
}

} // namespace quorvel
