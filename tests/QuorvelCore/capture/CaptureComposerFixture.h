/*
 * Builds a composer over in-memory stores, scripted photo and document readers, a manual clock and
 * sequential ids, so that a capture can run to its end without disk or network. A test steers it
 * by changing the doubles' public fields before a call and reads the same fields afterwards. The
 * helpers run the composer's coroutines through runTask and hand back plain results.
 */
#pragma once

#include "ai/OpenAIChatProviding.h"
#include "capture/CaptureComposer.h"
#include "capture/CaptureDocumentReading.h"
#include "notes/InMemoryEntryDataStore.h"
#include "support/UuidSource.h"
#include "tasks/InMemoryTaskDataStore.h"

#include "Gate.h"
#include "ManualClock.h"
#include "TaskRunner.h"

#include <QtCore/QFileInfo>
#include <QtCore/QHash>

#include <gtest/gtest.h>

namespace quorvel::test {

// The importer's face without files: texts and failures by file name; other files read as "text of <name>".
class FakeDocumentReader final : public CaptureDocumentReading
{
public:
    QSet<QString> supportedExtensions() const override
    {
        return {QStringLiteral("pdf"), QStringLiteral("txt"), QStringLiteral("md"),
                QStringLiteral("csv"), QStringLiteral("rtf"), QStringLiteral("docx")};
    }
    QString extractText(const QUrl &file) const override
    {
        // Looked up by bare file name, so the folder does not matter. The keys keep their case:
        // "a.pdf" and "A.PDF" are two entries.
        const QString name = QFileInfo(file.path()).fileName();
        // A name with no entry gives a null exception_ptr, so only scripted failures throw. A
        // failure wins over a text set for the same name.
        if (const std::exception_ptr failure = failures.value(name))
            std::rethrow_exception(failure);
        return texts.contains(name) ? texts.value(name) : QStringLiteral("  text of ") + name + u'\n';
    }

    QHash<QString, QString> texts;
    QHash<QString, std::exception_ptr> failures;
};

// Reads photos from a script: each call takes the next answer (text or failure), optionally held at a gate.
class ScriptedImageReader final : public CaptureImageTextExtracting
{
public:
    struct Answer
    {
        QString text;
        std::exception_ptr failure;
        std::optional<Gate> gate;
    };

    QCoro::Task<QString> extractImageText(QByteArray imageData) override
    {
        // Recorded before any wait, so a test can see the read while its gate is still closed.
        read.append(imageData);
        // Answers go out in call order, each used once; when the script is empty, a photo reads as
        // "text".
        Answer answer = answers.isEmpty() ? Answer{QStringLiteral("text"), nullptr, std::nullopt} : answers.takeFirst();
        if (answer.gate)
            co_await *answer.gate;
        if (answer.failure)
            std::rethrow_exception(answer.failure);
        co_return answer.text;
    }

    QList<Answer> answers;
    QList<QByteArray> read;
};

class CaptureComposerTest : public ::testing::Test
{
protected:
    static inline const QUuid userId = QUuid::fromString(QStringLiteral("2B5A1C9E-0000-4000-8000-0000000000AB"));

    CaptureComposerTest()
    {
        entries.userId = userId;
        tasks.userId = userId;
    }

    static QByteArray jpeg(int index) { return QByteArray("\xFF\xD8 jpeg ") + QByteArray::number(index); }
    static QUrl file(const QString &name) { return QUrl::fromLocalFile(QStringLiteral("/home/ada/Documents/") + name); }

    std::optional<CaptureResult> submit() { return runTask(composer.submit()); }
    // The file is read on a worker; this waits for the answer.
    bool addDocument(const QUrl &file) { return runTask(composer.addDocument(file)); }
    QString error() const { return composer.errorMessage().value_or(QStringLiteral("<none>")); }

    ManualClock clock{QDateTime(QDate(2026, 1, 5), QTime(9, 0, 7, 250), Qt::UTC)};
    SequentialUuidSource uuids;
    InMemoryEntryDataStore entries{clock, uuids};
    InMemoryTaskDataStore tasks{clock, &uuids};
    ScriptedImageReader images;
    FakeDocumentReader documents;
    // Declared last: members are built in this order and destroyed in reverse, so the doubles
    // exist before the composer and outlive it.
    CaptureComposer composer{{.entryStore = entries, .taskStore = tasks, .imageTextExtractor = &images,
                              .documentReader = documents, .clock = clock, .uuids = uuids}};
};

} // namespace quorvel::test
