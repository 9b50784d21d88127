#pragma once

#include "capture/StrandedRecording.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

namespace quorvel {

class Preferences;

// The stranded recordings kept across launches under one preferences key, as one JSON array (dates as
// seconds since 2001, upper-case ids), newest recording first. Loaded once; written after every change.
// One thread.
class StrandedRecordingStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY allChanged)

public:
    static inline const QString defaultKey = QStringLiteral("strandedRecordings");

    StrandedRecordingStore(Preferences &defaults, QString key, QObject *parent = nullptr);

    // On the app's standard preferences and "strandedRecordings"; built on first use.
    static StrandedRecordingStore &shared();

    const QList<StrandedRecording> &all() const { return m_all; }
    bool isEmpty() const { return m_all.isEmpty(); }
    const QString &key() const { return m_key; }

    // Ignored when the id is listed; replaces entries that share a file name; keeps newest first.
    void add(const StrandedRecording &recording);
    void remove(const QUuid &id);
    void removeAll();

Q_SIGNALS:
    void allChanged();

private:
    void load();
    void write();
    void publish(QList<StrandedRecording> recordings);

    Preferences &m_defaults;
    QString m_key;
    QList<StrandedRecording> m_all;
};

} // namespace quorvel
