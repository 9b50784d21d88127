#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>

#include <optional>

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
    // The paragraphs cut before, or none.
    static std::optional<QStringList> cutBefore(const QString &text, bool reflow);
    // The first paragraphs of a long text, from its first `characters` only: those of the whole text's cut
    // that surely end there (the last one of the shortened text may go on past it and is left out).
    static QStringList headParagraphs(const QString &text, bool reflow, qsizetype characters);
    // Cuts a long text (from `longTextCharacters` on) on the thread pool ahead of its tab, so the first
    // switch to it finds the paragraphs ready.
    static void prepareParagraphs(const QString &text, bool reflow);
    static constexpr qsizetype longTextCharacters = 4000;
    Q_INVOKABLE static QString formatNoteDuration(double seconds);
    // null and undefined values count as absent.
    Q_INVOKABLE static QString noteMetaLine(const QVariantList &parts);
};

} // namespace quorvel
