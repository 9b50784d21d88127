#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>

namespace quorvel {

// The note page's text rules for QML: paragraphs of a long text, durations and meta lines.
class NotePageFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit NotePageFormat(QObject *parent = nullptr);

    Q_INVOKABLE static QStringList paragraphs(const QString &text, bool reflow);
    Q_INVOKABLE static QString formatNoteDuration(double seconds);
    // null and undefined values count as absent.
    Q_INVOKABLE static QString noteMetaLine(const QVariantList &parts);
};

} // namespace quorvel
