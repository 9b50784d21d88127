#pragma once

#include "support/IcuRegex.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

namespace quorvel {

// Pure reading and rewriting of a note's Markdown: checklist lines with hidden task markers
// ("<!--task:ID-->"), headings and their slugs, and mentions ("[@Name](quorvel://project/UUID)").
// Lines are split at "\n" only, so everything not rewritten comes back byte for byte.
namespace MarkdownNoteParser {

struct ChecklistItem
{
    qint64 lineIndex = 0;
    QString title;
    bool isCompleted = false;
    std::optional<QString> taskId;

    friend bool operator==(const ChecklistItem &, const ChecklistItem &) = default;
};

enum class ReferenceKind { project, entry };
QString toString(ReferenceKind kind);
std::optional<ReferenceKind> parseReferenceKind(QStringView text);

struct Reference
{
    ReferenceKind kind = ReferenceKind::project;
    QUuid id;
    QString displayName;

    friend bool operator==(const Reference &, const Reference &) = default;
};

QList<ChecklistItem> checklistItems(const QString &markdown);
// Appends a marker to the checklist line at `lineIndex`; the text comes back unchanged when the index is
// out of range, the line is no checklist line or it already holds a marker.
QString attachTaskId(const QString &markdown, qint64 lineIndex, const QString &taskId);
// Sets the box of the first line holding the task's marker (a completed box is written "x").
QString setCompleted(const QString &markdown, const QString &taskId, bool completed);
QStringList headings(const QString &markdown);
QStringList headingSlugs(const QString &markdown);
QString slug(const QString &text);
QList<Reference> references(const QString &markdown);
// Mentions in text order, later mentions of an already listed id dropped.
QList<Reference> uniqueReferences(const QString &markdown);
// Rich-text checkbox attachments (U+FFFC) become "- [x] " or "- [ ] "; the predicate gets the UTF-16
// offset of the attachment in the input.
QString replacingCheckboxAttachments(const QString &text, const std::function<bool(qint64)> &isChecked);

// Building blocks, public for tests.
std::optional<ChecklistItem> parseChecklistLine(const QString &line, qint64 lineIndex);
std::optional<QString> extractTaskId(const QString &text);
std::optional<QString> headingText(const QString &line);
// Throws RegexBuildError when the pattern does not compile.
IcuRegex makeRegex(const QString &pattern, RegexOptions options = {});

} // namespace MarkdownNoteParser

} // namespace quorvel
