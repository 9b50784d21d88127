/*
 * Holds each value in a hash as the QVariant it was given, with no text form in between, and
 * announces the key once a write or removal is done, so listeners read the new state.
 */
#pragma once

#include "Preferences.h"

#include <QtCore/QHash>

namespace quorvel {

// Preferences that live as long as the object: tests and demonstrations.
class InMemoryPreferences final : public Preferences
{
public:
    QVariant value(const QString &key) const override { return m_values.value(key); }
    void setValue(const QString &key, const QVariant &value) override
    {
        m_values.insert(key, value);
        announce(key);
    }
    void remove(const QString &key) override
    {
        m_values.remove(key);
        // Sent even when the key held nothing.
        announce(key);
    }
    bool contains(const QString &key) const override { return m_values.contains(key); }
    void flush() override {}

private:
    QHash<QString, QVariant> m_values;
};

} // namespace quorvel
