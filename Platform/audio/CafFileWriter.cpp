/*
 * Writes mono float samples to a CAF file through libsndfile's function table. create() checks the
 * library and opens the file, and the resulting object owns the handle until its destructor closes
 * it.
 */
#include "audio/CafFileWriter.h"

#include "audio/SndfileLibrary.h"

#include <QtCore/QFile>

#include <cmath>

namespace quorvel {

namespace {

// Only reached once a file was opened, so libsndfile is there.
const sndfile::Functions &sf()
{
    return sndfile::opened().functions;
}

} // namespace

std::unique_ptr<CafFileWriter> CafFileWriter::create(const QString &path, double sampleRate, QString *error)
{
    const OpenedFunctions<sndfile::Functions> &library = sndfile::opened();
    // This check must come before the first sf() call, since the functions are usable only when
    // the library loaded whole.
    if (!library.whole()) {
        if (error)
            *error = QStringLiteral("libsndfile can't be used (%1)").arg(library.problem);
        return nullptr;
    }
    SF_INFO info{};
    // libsndfile takes whole rates, so 44099.6 becomes 44100.
    info.samplerate = int(std::lround(sampleRate));
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_FLOAT;
    SNDFILE *file = sf().sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file) {
        // A failed open leaves no handle to ask, and a null one returns the library's last general
        // error.
        if (error)
            *error = QString::fromUtf8(sf().sf_strerror(nullptr));
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<CafFileWriter>(new CafFileWriter(file));
}

CafFileWriter::CafFileWriter(void *file)
    : m_file(file)
{
}

CafFileWriter::~CafFileWriter()
{
    sf().sf_close(static_cast<SNDFILE *>(m_file));
}

bool CafFileWriter::write(const float *samples, qsizetype frames, QString *error)
{
    auto *file = static_cast<SNDFILE *>(m_file);
    // Counts frames, not bytes; with one channel a frame is one sample. A short count is treated
    // as failure, though the frames before it may have been written.
    const sf_count_t written = sf().sf_writef_float(file, samples, sf_count_t(frames));
    if (written == sf_count_t(frames))
        return true;
    if (error)
        *error = QString::fromUtf8(sf().sf_strerror(file));
    return false;
}

} // namespace quorvel
