#pragma once

#include <QtCore/QString>

#include <memory>

namespace quorvel {

// A Core Audio Format file of mono 32-bit float samples, written through libsndfile (opened on the first file).
// Not thread-safe.
class CafFileWriter
{
public:
    // Creates (or replaces) the file; nullptr with the reason in `error` when it cannot.
    static std::unique_ptr<CafFileWriter> create(const QString &path, double sampleRate, QString *error = nullptr);
    // Closes the file, which finishes its header.
    ~CafFileWriter();
    CafFileWriter(const CafFileWriter &) = delete;
    CafFileWriter &operator=(const CafFileWriter &) = delete;

    // False with the reason in `error` when not every frame was written.
    bool write(const float *samples, qsizetype frames, QString *error = nullptr);

private:
    explicit CafFileWriter(void *file);
    void *m_file;
};

} // namespace quorvel
