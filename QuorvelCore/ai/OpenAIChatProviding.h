#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

namespace quorvel {

// How the note services reach the AI's text operations; the AI client answers each, demonstrations use
// the in-memory twin below.
class OpenAIChatProviding
{
public:
    virtual ~OpenAIChatProviding() = default;
    virtual QCoro::Task<QString> generateLinkedInPost(QString summary, QString rawContent) = 0;
    virtual QCoro::Task<QString> generateEmailDraft(QString summary, QString rawContent) = 0;
    virtual QCoro::Task<QString> translateSummary(QString text, QString language) = 0;
};

// How the capture composer reads text out of a photo (JPEG bytes).
class CaptureImageTextExtracting
{
public:
    virtual ~CaptureImageTextExtracting() = default;
    virtual QCoro::Task<QString> extractImageText(QByteArray imageData) = 0;
};

// Canned answers without any network, for demonstrations and tests; remembers what it was asked.
class InMemoryOpenAIChat final : public OpenAIChatProviding, public CaptureImageTextExtracting
{
public:
    struct Call
    {
        QString operation; // "linkedIn", "email", "translate", "imageText"
        QString first;
        QString second;
    };

    QCoro::Task<QString> generateLinkedInPost(QString summary, QString rawContent) override;
    QCoro::Task<QString> generateEmailDraft(QString summary, QString rawContent) override;
    QCoro::Task<QString> translateSummary(QString text, QString language) override;
    QCoro::Task<QString> extractImageText(QByteArray imageData) override;

    const QList<Call> &calls() const { return m_calls; }

    // What the next calls answer.
    QString linkedInPost = QStringLiteral("A short post about this note.\n\n#notes");
    QString emailDraft = QStringLiteral("Subject: Notes\n\nHi team,\n\nHere is a summary.\n\nBest,\n<Your name>");
    // "[<language>] " before the text.
    QString translationPrefixFormat = QStringLiteral("[%1] ");
    QString imageText = QStringLiteral("- [ ] Task from the picture");

private:
    QList<Call> m_calls;
};

} // namespace quorvel
