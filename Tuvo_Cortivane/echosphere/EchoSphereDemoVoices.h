#pragma once

#include "calls/EchoSphereMood.h"
#include "calls/EchoSphereSyntheticVoice.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The demo sphere's two made-up voices: the person's while it listens, the agent's while it speaks,
// silence in every other mood.
class EchoSphereDemoVoices : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit EchoSphereDemoVoices(QObject *parent = nullptr);

    Q_INVOKABLE float levelFor(const QString &mood);
    // At media time `seconds`.
    float levelAt(EchoSphereMood mood, double seconds);

private:
    EchoSphereSyntheticVoice m_person{EchoSphereSyntheticVoice::Style::person};
    EchoSphereSyntheticVoice m_agent{EchoSphereSyntheticVoice::Style::agent};
    QElapsedTimer m_media;
};

} // namespace quorvel
