#pragma once

#include "SafeLinkOpener.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>

namespace quorvel {

struct StyledText;

// A short Markdown text (a note's summary, an answer, a report) as blocks to draw: headings, bullets,
// numbered items and paragraphs, each as rich text of its inline styling. Only links the safe-link helper
// would open become links; every other address stays plain text, and a click goes through the helper.
class SummaryMarkdownState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString summary READ summary WRITE setSummary NOTIFY contentChanged)
    // "summary" (the note page's look) or "answer".
    Q_PROPERTY(QString style READ style WRITE setStyle NOTIFY contentChanged)
    Q_PROPERTY(QVariantList blocks READ blocks NOTIFY contentChanged)
    // The whole text as inline Markdown, for a text without any block.
    Q_PROPERTY(QString fallbackText READ fallbackText NOTIFY contentChanged)

public:
    explicit SummaryMarkdownState(QObject *parent = nullptr);

    // Tests give a private opener; the app uses the shared one.
    void setLinkOpener(SafeLinkOpener *opener) { m_opener = opener; }

    const QString &summary() const { return m_summary; }
    void setSummary(const QString &summary);
    const QString &style() const { return m_style; }
    void setStyle(const QString &style);
    QVariantList blocks() const;
    QString fallbackText() const;

    // Rich text of the runs: escaped text, emphasis, strong, code, strikethrough and allowed links.
    static QString richText(const StyledText &text);
    static bool isOpenableLink(const QString &target);

    // A click on a link of the text: opened only through the safe-link helper.
    Q_INVOKABLE bool openLink(const QString &link);

Q_SIGNALS:
    void contentChanged();

private:
    QString m_summary;
    QString m_style = QStringLiteral("summary");
    QPointer<SafeLinkOpener> m_opener;
};

} // namespace quorvel
