// An archive's directory and its members' bytes: only ZipError or FileReadError may escape, and no member
// read ever comes back larger than the caller's cap or its own declared size.

#include "FuzzSupport.h"
#include "ZipReader.h"
#include "support/FileReadError.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::scratchFolder() + QStringLiteral("/archive.zip");
    fuzz::writeFile(path, fuzz::bytes(data, size));
    // The caps callers use are small; the last byte picks one so both sides of the limit are reached.
    const qint64 cap = size > 0 ? qint64(data[size - 1]) * 64 : 0;
    try {
        const ZipReader reader(path);
        int read = 0;
        for (const ZipEntry &entry : reader.entries()) {
            if (++read > 16)
                break;
            try {
                const QByteArray member = reader.readData(entry, cap);
                FUZZ_CHECK(member.size() <= cap);
                FUZZ_CHECK(quint64(member.size()) <= entry.uncompressedSize);
            } catch (const ZipError &) {
            }
        }
        const ZipEntry *named = reader.entryNamed(QStringLiteral("document.xml"));
        FUZZ_CHECK(!named || named->path.toLower().endsWith(QStringLiteral("document.xml")));
    } catch (const ZipError &) {
    } catch (const FileReadError &) {
    }
    return 0;
}
