#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

namespace quorvel {

// How the note services turn a text into spoken audio (MP3 bytes).
class TextToSpeechProviding
{
public:
    virtual ~TextToSpeechProviding() = default;
    virtual QCoro::Task<QByteArray> synthesize(QString text, QString voiceID) = 0;
};

// A stand-in that answers fixed bytes without any network, for demonstrations and tests.
class InMemoryTextToSpeech final : public TextToSpeechProviding
{
public:
    QCoro::Task<QByteArray> synthesize(QString text, QString voiceID) override;

    QByteArray audio = QByteArrayLiteral("ID3\x04\x00\x00\x00\x00\x00\x00");
    const QList<QString> &texts() const { return m_texts; }

private:
    QList<QString> m_texts;
};

} // namespace quorvel
