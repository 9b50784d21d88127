// The Ask archive's file: decoding never fails, and an archive it reads encodes and decodes to itself.

#include "FuzzSupport.h"
#include "assistant/AskSessionArchive.h"
#include "assistant/AskSessionArchiveFile.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    // The owner the seeds carry, so the reader gets past the account check.
    const QString owner = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
    const AskSessionArchive archive = AskSessionArchive::decodeForAccount(input, owner);
    FUZZ_CHECK(archive.userId == owner);
    FUZZ_CHECK(AskSessionArchive::decodeForAccount(archive.encoded(), owner) == archive);

    // Read through the file as the app does.
    const AskSessionArchiveFile file(fuzz::scratchFolder() + QStringLiteral("/ask-sessions.json"));
    fuzz::writeFile(file.path(), input);
    FUZZ_CHECK(AskSessionArchive::decodeForAccount(file.read(), owner) == archive);

    // What the app does with it next: prune and look a chat up.
    AskSessionArchive pruned = archive;
    const QDateTime now(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    pruned.prune(now);
    FUZZ_CHECK(pruned.sessions.size() <= AskSessionArchive::maxSessions);
    if (!archive.sessions.isEmpty())
        (void)archive.session(archive.sessions.first().scopeKey, now);
    return 0;
}
