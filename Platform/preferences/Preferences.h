#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>
#include <optional>

namespace quorvel {

class PreferenceChanges;

// Small typed values by key that outlive the process. The typed readers answer nullopt for a
// missing key or a value that cannot be read as that type.
class Preferences
{
public:
    Preferences();
    virtual ~Preferences();
    // A copy holds the values, not who listens to the original.
    Preferences(const Preferences &);
    Preferences &operator=(const Preferences &);

    virtual QVariant value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual bool contains(const QString &key) const = 0;
    // Writes pending changes to storage now.
    virtual void flush() = 0;

    std::optional<bool> boolValue(const QString &key) const;
    std::optional<int> intValue(const QString &key) const;
    std::optional<double> doubleValue(const QString &key) const;
    std::optional<QString> stringValue(const QString &key) const;
    std::optional<QStringList> stringListValue(const QString &key) const;
    std::optional<QByteArray> bytesValue(const QString &key) const;
    std::optional<QDateTime> dateValue(const QString &key) const;

    void setBool(const QString &key, bool value) { setValue(key, value); }
    void setInt(const QString &key, int value) { setValue(key, value); }
    void setDouble(const QString &key, double value) { setValue(key, value); }
    void setString(const QString &key, const QString &value) { setValue(key, value); }
    void setStringList(const QString &key, const QStringList &value) { setValue(key, value); }
    void setBytes(const QString &key, const QByteArray &value) { setValue(key, value); }
    void setDate(const QString &key, const QDateTime &value) { setValue(key, value.toUTC()); }

    // Told of every key written or removed through this store.
    PreferenceChanges &changes() const;

protected:
    // Called by a store after it wrote or removed `key`.
    void announce(const QString &key);

private:
    mutable std::unique_ptr<PreferenceChanges> m_changes;
};

} // namespace quorvel
