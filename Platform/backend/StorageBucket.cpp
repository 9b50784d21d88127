#include "StorageBucket.h"

#include "BackendClient.h"
#include "BackendError.h"
#include "BackendTransport.h"

#include <QtCore/QFile>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString storagePath = u"/storage/v1"_s;

BackendClient &require(const QPointer<BackendClient> &client)
{
    if (!client)
        throw BackendError(BackendErrorKind::cancelled, u"The backend client was closed"_s);
    return *client;
}

// A bucket is one path segment; "..", "." or an empty name would address something else on the server.
QByteArray bucketSegment(const QString &bucket)
{
    if (bucket.isEmpty() || bucket == QLatin1String(".") || bucket == QLatin1String("..") || bucket.contains(QLatin1Char('/')))
        throw BackendError(BackendErrorKind::invalidRequest, u"Invalid storage bucket name"_s);
    return wire::encodePathSegment(bucket);
}

QString objectPath(const QString &bucket, const QString &path)
{
    return QString::fromLatin1(bucketSegment(bucket) + '/' + wire::encodeObjectPath(path));
}

BackendResponse checked(BackendResponse response)
{
    if (response.status < 200 || response.status > 299)
        throw BackendError::fromHttpReply(response.status, response.body);
    return response;
}

QList<StorageObject> objectsFrom(const Json &json)
{
    if (!json.is_array())
        throw BackendError(BackendErrorKind::decoding, u"Expected a list of storage objects"_s);
    QList<StorageObject> objects;
    for (const Json &item : json)
        objects.append(StorageObject::fromJson(item));
    return objects;
}

Json listBody(const QString &folder, const ListOptions &options)
{
    Json body = Json::object();
    body["prefix"] = folder.toStdString();
    body["limit"] = options.limit;
    body["offset"] = options.offset;
    Json sortBy = Json::object();
    sortBy["column"] = options.sortColumn.toStdString();
    sortBy["order"] = options.ascending ? "asc" : "desc";
    body["sortBy"] = sortBy;
    if (!options.search.isEmpty())
        body["search"] = options.search.toStdString();
    return body;
}

Json removeBody(const QStringList &paths)
{
    Json prefixes = Json::array();
    for (const QString &path : paths) {
        wire::encodeObjectPath(path); // refuses ".." and empty segments
        prefixes.push_back(path.toStdString());
    }
    Json body = Json::object();
    body["prefixes"] = prefixes;
    return body;
}

Json signBody(int expiresInSeconds)
{
    Json body = Json::object();
    body["expiresIn"] = expiresInSeconds;
    return body;
}

} // namespace

StorageObject StorageObject::fromJson(const Json &json)
{
    if (!json.is_object())
        throw BackendError(BackendErrorKind::decoding, u"Expected a storage object"_s);
    StorageObject object;
    object.name = jsonText(json, "name");
    if (const QString id = jsonText(json, "id"); !id.isEmpty())
        object.id = id;
    if (const auto it = json.find("metadata"); it != json.end())
        object.metadata = *it;
    object.raw = json;
    return object;
}

StorageBucket::StorageBucket(QPointer<BackendClient> client, QString bucket)
    : m_client(std::move(client))
    , m_bucket(std::move(bucket))
{
}

QCoro::Task<QString> StorageBucket::upload(QString path, QByteArray data, UploadOptions options) const
{
    BackendClient &client = require(m_client);
    BackendRequest request{.method = QByteArrayLiteral("POST"),
                           .path = storagePath + u"/object/"_s + objectPath(m_bucket, path)};
    request.setHeader("Content-Type", options.contentType.toUtf8());
    request.setHeader("cache-control", "max-age=" + options.cacheControl.toUtf8());
    request.setHeader("x-upsert", options.upsert ? "true" : "false");
    request.body = data;
    const BackendResponse response = checked(co_await client.perform(std::move(request)));
    const Json json = response.json();
    const QString key = jsonText(json, "Key");
    co_return key.isEmpty() ? m_bucket + QLatin1Char('/') + path : key;
}

QCoro::Task<QString> StorageBucket::uploadFile(QString path, QString filePath, UploadOptions options) const
{
    auto file = std::make_shared<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly))
        throw BackendError(BackendErrorKind::invalidRequest, u"The file to upload could not be read"_s);
    QCoro::Task<QString> upload = uploadDevice(std::move(path), std::move(file), std::move(options));
    co_return co_await std::move(upload);
}

QCoro::Task<QString> StorageBucket::uploadDevice(QString path, std::shared_ptr<QIODevice> device, UploadOptions options) const
{
    BackendClient &client = require(m_client);
    BackendRequest request{.method = QByteArrayLiteral("POST"),
                           .path = storagePath + u"/object/"_s + objectPath(m_bucket, path)};
    request.setHeader("Content-Type", options.contentType.toUtf8());
    request.setHeader("cache-control", "max-age=" + options.cacheControl.toUtf8());
    request.setHeader("x-upsert", options.upsert ? "true" : "false");
    request.bodyDevice = std::move(device);
    const BackendResponse response = checked(co_await client.perform(std::move(request)));
    const QString key = jsonText(response.json(), "Key");
    co_return key.isEmpty() ? m_bucket + QLatin1Char('/') + path : key;
}

QCoro::Task<QByteArray> StorageBucket::download(QString path) const
{
    BackendClient &client = require(m_client);
    BackendRequest request{.path = storagePath + u"/object/"_s + objectPath(m_bucket, path)};
    const BackendResponse response = checked(co_await client.perform(std::move(request)));
    co_return response.body;
}

QCoro::Task<QList<StorageObject>> StorageBucket::list(QString folder, ListOptions options) const
{
    BackendClient &client = require(m_client);
    if (!folder.isEmpty())
        wire::encodeObjectPath(folder); // refuses ".." and empty segments
    const Json body = listBody(folder, options);
    BackendRequest request{.method = QByteArrayLiteral("POST"),
                           .path = storagePath + u"/object/list/"_s + QString::fromLatin1(bucketSegment(m_bucket))};
    request.setHeader("Content-Type", "application/json");
    request.body = dumpBackendJson(body);
    const BackendResponse response = checked(co_await client.perform(std::move(request)));
    co_return objectsFrom(response.json());
}

QCoro::Task<QList<StorageObject>> StorageBucket::remove(QStringList paths) const
{
    BackendClient &client = require(m_client);
    const Json body = removeBody(paths);
    BackendRequest request{.method = QByteArrayLiteral("DELETE"),
                           .path = storagePath + u"/object/"_s + QString::fromLatin1(bucketSegment(m_bucket))};
    request.setHeader("Content-Type", "application/json");
    request.body = dumpBackendJson(body);
    const BackendResponse response = checked(co_await client.perform(std::move(request)));
    co_return objectsFrom(response.json());
}

QCoro::Task<QUrl> StorageBucket::createSignedUrl(QString path, int expiresInSeconds) const
{
    BackendClient &client = require(m_client);
    BackendRequest request{.method = QByteArrayLiteral("POST"),
                           .path = storagePath + u"/object/sign/"_s + objectPath(m_bucket, path)};
    request.setHeader("Content-Type", "application/json");
    request.body = dumpBackendJson(signBody(expiresInSeconds));
    const BackendResponse response = checked(co_await client.perform(std::move(request)));
    const QString signedPath = jsonText(response.json(), "signedURL");
    if (!signedPath.startsWith(QLatin1Char('/')))
        throw BackendError(BackendErrorKind::decoding, u"The storage reply has no signed address"_s);
    const QByteArray base = client.transport().projectUrl().toEncoded(QUrl::StripTrailingSlash);
    co_return QUrl::fromEncoded(base + storagePath.toLatin1() + signedPath.toUtf8(), QUrl::StrictMode);
}

} // namespace quorvel
