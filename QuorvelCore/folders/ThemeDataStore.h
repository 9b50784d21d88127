#pragma once

#include "folders/ThemeSummary.h"

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SupabaseService;

// What the folder store needs of the backend.
class ThemeDataStore
{
public:
    virtual ~ThemeDataStore() = default;

    virtual std::optional<QUuid> currentUserId() const = 0;
    // The user's folders of all projects, by sort order then name.
    virtual QCoro::Task<QList<ThemeSummary>> fetchThemes(QUuid userId) = 0;
    // The folder as stored; a violated unique constraint comes back as the client's error with code "23505".
    virtual QCoro::Task<ThemeSummary> createTheme(QUuid userId, std::optional<QUuid> projectId, QString name,
                                                  std::optional<QString> emoji, qint64 sortOrder) = 0;
};

// The project_themes insert body: ids lower-case, absent optionals left out, is_user_edited always true.
struct ThemeInsertRow
{
    QUuid userId;
    std::optional<QUuid> projectId;
    QString name;
    std::optional<QString> emoji;
    qint64 sortOrder = 0;

    Json toJson() const;
};

// The gateway's folder calls over SupabaseService's client.
class ThemeGateway final : public ThemeDataStore
{
public:
    explicit ThemeGateway(SupabaseService &service);

    std::optional<QUuid> currentUserId() const override;
    QCoro::Task<QList<ThemeSummary>> fetchThemes(QUuid userId) override;
    QCoro::Task<ThemeSummary> createTheme(QUuid userId, std::optional<QUuid> projectId, QString name,
                                          std::optional<QString> emoji, qint64 sortOrder) override;

private:
    SupabaseService &m_service;
};

} // namespace quorvel
