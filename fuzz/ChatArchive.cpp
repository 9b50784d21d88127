// An archive tested as a chat export: only ZipError or FileReadError may escape, and a yes always names a
// member whose last path component is the transcript's name.

#include "ChatDetector.h"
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
    const QString path = fuzz::scratchFolder() + QStringLiteral("/export.zip");
    fuzz::writeFile(path, fuzz::bytes(data, size));
    try {
        const ZipReader reader(path);
        const bool chat = ChatDetector::isChatArchive(reader);
        const ZipEntry *transcript = reader.entryNamed(ChatDetector::chatFileName);
        FUZZ_CHECK(chat == (transcript != nullptr));
        if (transcript) {
            FUZZ_CHECK(transcript->path.toLower().endsWith(ChatDetector::chatFileName));
            try {
                const QByteArray bytes = reader.readData(*transcript, 4 * 1024 * 1024);
                FUZZ_CHECK(bytes.size() <= 4 * 1024 * 1024);
            } catch (const ZipError &) {
            }
        }
        for (const ZipEntry &entry : reader.entries())
            ChatDetector::isMediaAttachment(entry.path);
    } catch (const ZipError &) {
    } catch (const FileReadError &) {
    }
    return 0;
}
