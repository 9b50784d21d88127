#pragma once

// Shared by the fuzz targets: quiet logging, byte conversions, a fixed clock and a check that aborts so
// libFuzzer keeps the input.

#include "support/Clock.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace quorvel::fuzz {

// A broken invariant is a finding: print what and abort (libFuzzer saves the input).
#define FUZZ_CHECK(condition)                                                                               \
    do {                                                                                                    \
        if (!(condition)) {                                                                                 \
            std::fprintf(stderr, "FUZZ_CHECK failed at %s:%d: %s\n", __FILE__, __LINE__, #condition);       \
            std::abort();                                                                                   \
        }                                                                                                   \
    } while (false)

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Log lines of the readers would drown the fuzzer's own output and slow it down.
inline void silenceLogging()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

// A folder of the process's own for readers that take a path; removed when the process ends.
inline const QString &scratchFolder()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quorvel-fuzz-XXXXXX"));
    static const QString path = folder.path();
    return path;
}

void writeFile(const QString &path, const QByteArray &contents);

// Always the same moment; readers only ask it for "now".
class FixedClock final : public Clock
{
public:
    QDateTime now() const override;
    Duration monotonic() const override { return Duration::zero(); }
    QCoro::Task<> sleep(Duration duration) override;
    std::unique_ptr<ClockTimer> singleShot(Duration delay, std::function<void()> callback) override;
    std::unique_ptr<ClockTimer> repeating(Duration interval, std::function<void()> callback) override;
};

} // namespace quorvel::fuzz
