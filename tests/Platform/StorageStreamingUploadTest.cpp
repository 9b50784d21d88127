#include "BackendTestFixture.h"
#include "TempFolderTest.h"

#include <QtCore/QFile>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

qint64 residentBytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// An upload endpoint that counts and drops the body (the recording double keeps every body, which would
// hide what the client holds), sampling this process's resident memory as the bytes arrive.
class DiscardingUploadSink : public QObject
{
public:
    DiscardingUploadSink()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        });
    }

    QUrl url() const { return QUrl(u"http://127.0.0.1:%1"_s.arg(m_server.serverPort())); }

    qint64 received = 0;
    qint64 peakResident = 0;
    QByteArray requestHead;

private:
    void onReadable(QTcpSocket *socket)
    {
        QByteArray chunk = socket->readAll();
        if (m_expected < 0) {
            m_head += chunk;
            const qsizetype end = m_head.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            requestHead = m_head.left(end);
            for (const QByteArray &line : requestHead.split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    m_expected = line.mid(15).trimmed().toLongLong();
            }
            chunk = m_head.mid(end + 4);
            m_head.clear();
        }
        received += chunk.size();
        peakResident = std::max(peakResident, residentBytes());
        if (received >= m_expected) {
            const QByteArray body = R"({"Key":"journal-recordings/u/big.m4a"})";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
    }

    QTcpServer m_server;
    QByteArray m_head;
    qint64 m_expected = -1;
};

class StorageStreamingUploadTest : public TempFolderTest
{
};

TEST_F(StorageStreamingUploadTest, LargeFileUploadsWithoutBeingHeldInMemory)
{
    // A sparse file: 256 MiB long (a recording of about forty minutes at high quality, four times the
    // memory the upload may add) but no disk space used.
    constexpr qint64 size = 256LL * 1024 * 1024;
    const QString path = pathTo(u"meeting.m4a"_s);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    }

    DiscardingUploadSink sink;
    ManualClock clock;
    InMemorySecretStore secrets;
    SecretSessionStore sessions(secrets);
    BackendClient client(sink.url(), testAnonKey, sessions, clock,
                         BackendClientOptions{.autoRefreshToken = false, .storageKey = u"session"_s});

    const qint64 before = residentBytes();
    const QString key = runTask(client.storage(u"journal-recordings"_s)
                                    .uploadFile(u"u/big.m4a"_s, path,
                                                UploadOptions{.contentType = u"audio/m4a"_s, .upsert = true}));

    EXPECT_EQ(key, u"journal-recordings/u/big.m4a"_s);
    EXPECT_EQ(sink.received, size);
    EXPECT_TRUE(sink.requestHead.startsWith("POST /storage/v1/object/journal-recordings/u/big.m4a "));
    EXPECT_TRUE(sink.requestHead.toLower().contains("x-upsert: true"));
    // Reading the file whole would add the full 256 MiB; streaming stays within a few buffers.
    EXPECT_LT(sink.peakResident - before, 64LL * 1024 * 1024);
}

TEST_F(StorageStreamingUploadTest, UnreadableFileFailsBeforeSending)
{
    BackendDouble backend;
    ManualClock clock;
    InMemorySecretStore secrets;
    SecretSessionStore sessions(secrets);
    BackendClient client(backend.url(), testAnonKey, sessions, clock,
                         BackendClientOptions{.autoRefreshToken = false, .storageKey = u"session"_s});
    EXPECT_THROW(runTask(client.storage(u"journal-recordings"_s).uploadFile(u"u/x.m4a"_s, pathTo(u"missing.m4a"_s))),
                 BackendError);
    EXPECT_TRUE(backend.requests().isEmpty());
}

} // namespace
} // namespace quorvel::test
