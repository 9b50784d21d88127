/*
 * Feeds two built-in samples one after the other through the supplied copy edit and turns each
 * outcome into a paragraph of text. An exception ends only its own sample, so the next one still
 * runs and gets its own entry. The file is written only after the whole text has been awaited.
 */
#include "PolishProbe.h"

#include "support/Clock.h"
#include "support/QuorvelError.h"
#include "support/TextRules.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace quorvel::PolishProbe {

namespace {

// The fillers, doubled words and missing punctuation are the test input itself; tidying them would
// leave the copy edit nothing to do.
const QString englishSample = QStringLiteral(
    "hey so um i wanted to follow up on the on the call we had yesterday, basically i think the the proposal is is fine "
    "but we need to we need to change the pricing section because the client said the client said its too expensive so "
    "maybe we do like a a tiered thing, like a basic and a pro, and then and then send it back to them by friday, let me "
    "know what you think thanks");
const QString bulgarianSample = QStringLiteral(
    "ъъъ значи трябва да да се обадя на мама в неделя ъм и да и кажа за за ремонта на банята че майсторът идва идва "
    "чак в сряда и ъъ да не забравя да купя плочки от от магазина до гарата");

} // namespace

QCoro::Task<QString> report(PolishCoordinator::CopyEdit copyEdit, Clock *clock)
{
    QStringList lines;
    const QList<QPair<QString, QString>> samples{{QStringLiteral("en-email"), englishSample},
                                                 {QStringLiteral("bg-note"), bulgarianSample}};
    for (const auto &[label, sample] : samples) {
        // Without a clock both readings are the same zero duration, so the line says seconds=0.00.
        const auto started = clock ? clock->monotonic() : Clock::Duration{};
        try {
            // Thrown inside the try, so an empty function yields a FAIL line for each sample
            // instead of ending the coroutine.
            if (!copyEdit)
                throw QuorvelError(QStringLiteral("The copy edit is not set up."));
            const QString reply = co_await copyEdit(sample.trimmed());
            const auto elapsed = (clock ? clock->monotonic() : started) - started;
            const double seconds = std::chrono::duration<double>(elapsed).count();
            lines << QStringLiteral("OK %1 seconds=%2 in=%3 out=%4")
                         .arg(label, QString::asprintf("%.2f", seconds))
                         .arg(graphemeCount(sample))
                         .arg(graphemeCount(reply))
                  << reply << QString();
        } catch (...) {
            lines << QStringLiteral("FAIL %1 %2").arg(label, describeError(std::current_exception())) << QString();
        }
    }
    co_return lines.join(u'\n');
}

QCoro::Task<> writeReport(PolishCoordinator::CopyEdit copyEdit, Clock *clock, QString file)
{
    // The clock is a bare pointer used across suspensions, so it must outlive this await.
    const QString text = co_await report(std::move(copyEdit), clock);
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The text goes to a temporary file first and takes the target's name only at commit.
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(text.toUtf8());
        out.commit();
    }
}

} // namespace quorvel::PolishProbe
