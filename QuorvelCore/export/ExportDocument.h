#pragma once

#include "export/ExportRows.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// Everything an export holds: the profile row (when there is one) and every row of projects, folders,
// notes and tasks, each list in the order it was read.
struct ExportDocument
{
    QString format = QStringLiteral("tuvo-export");
    int formatVersion = 1;
    // The moment the export started, ISO 8601 in UTC to the second with "Z".
    QString exportedAt;
    std::optional<ProfileRow> profile;
    QList<ProjectRow> projects;
    QList<ThemeRow> folders;
    QList<EntryRow> entries;
    QList<TaskRow> tasks;

    // Every key is required but "profile".
    static ExportDocument fromJson(const Json &document);
    Json toJson() const;
    // The ".json" file's bytes (see writeExportJson).
    QByteArray encoded() const;
};

// The Markdown companion: a readable digest of the document (title, summary line, projects, notes newest
// first with their details and tasks, then the tasks that belong to no note). Never fails.
QString renderMarkdown(const ExportDocument &document);

} // namespace quorvel
