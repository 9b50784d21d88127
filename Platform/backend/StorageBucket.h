#pragma once

#include "BackendJson.h"

#include <nlohmann/json.hpp>

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <qcoro/qcorotask.h>

namespace quorvel {

class BackendClient;

struct UploadOptions
{
    QString contentType = QStringLiteral("application/octet-stream");
    QString cacheControl = QStringLiteral("3600");
    bool upsert = false;
};

struct ListOptions
{
    int limit = 100;
    int offset = 0;
    QString search;
    QString sortColumn = QStringLiteral("name");
    bool ascending = true;
};

// One object of a listing or a removal, as the storage API answers it; `raw` keeps every field.
struct StorageObject
{
    QString name;
    std::optional<QString> id;
    Json metadata;
    Json raw;

    static StorageObject fromJson(const Json &json);
};

// Objects of one bucket under /storage/v1. Object paths are "/"-separated; empty, "." and ".." segments
// are refused before anything is sent.
class StorageBucket
{
public:
    StorageBucket(QPointer<BackendClient> client, QString bucket);

    // Answers the stored key ("<bucket>/<path>").
    QCoro::Task<QString> upload(QString path, QByteArray data, UploadOptions options = {}) const;
    QCoro::Task<QByteArray> download(QString path) const;
    QCoro::Task<QList<StorageObject>> list(QString folder, ListOptions options = {}) const;
    // Answers the objects the server removed.
    QCoro::Task<QList<StorageObject>> remove(QStringList paths) const;
    QCoro::Task<QUrl> createSignedUrl(QString path, int expiresInSeconds) const;

    const QString &name() const { return m_bucket; }

private:
    QPointer<BackendClient> m_client;
    QString m_bucket;
};

} // namespace quorvel
