#pragma once

#include "Gate.h"

#include "support/QuorvelError.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvel::test {

// The speech service for read-aloud tests: records each request, answers "mp3:<text>" at once or when
// the test opens its gate, and fails the texts it is told to.
class FakeSpeech
{
public:
    struct Held
    {
        QString text;
        Gate gate;
    };

    std::function<QCoro::Task<QByteArray>(QString, QString)> function()
    {
        return [this](QString text, QString voice) { return answer(this, std::move(text), std::move(voice)); };
    }

    // Opens the gate of the first held request for `text`.
    void release(const QString &text)
    {
        for (qsizetype i = 0; i < held.size(); ++i) {
            if (held.at(i).text == text) {
                Gate gate = held.takeAt(i).gate;
                gate.release();
                return;
            }
        }
    }

    QStringList requests;
    QStringList voices;
    QSet<QString> failing;
    bool hold = false;
    QList<Held> held;

private:
    static QCoro::Task<QByteArray> answer(FakeSpeech *self, QString text, QString voice)
    {
        self->requests << text;
        self->voices << voice;
        if (self->hold) {
            Gate gate;
            self->held.append({text, gate});
            co_await gate;
        }
        if (self->failing.contains(text))
            throw QuorvelError(QStringLiteral("Speech request failed (500): the voice is down"));
        co_return QByteArray("mp3:") + text.toUtf8();
    }
};

} // namespace quorvel::test
