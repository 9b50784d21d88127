/*
 * Turns a Markdown string into values a QML view can draw, and passes clicks on its links to the
 * opener. The block parser splits the text, the inline parser turns a block's text into styled
 * runs, and richText makes escaped HTML of those runs. Nothing parsed is kept: blocks and
 * fallbackText work from the stored summary on every call, and contentChanged tells the view to
 * read them again. isOpenableLink decides both which runs become links and which clicks go on, so
 * drawing and opening follow one rule.
 */
#include "SummaryMarkdownState.h"

#include "SafeLinkOpener.h"

#include "notes/MarkdownBlockParser.h"
#include "notes/MarkdownInline.h"

namespace quorvel {

namespace {

QString markdownKindName(MarkdownBlock::Kind kind)
{
    switch (kind) {
    case MarkdownBlock::Kind::h2:
        return QStringLiteral("h2");
    case MarkdownBlock::Kind::h3:
        return QStringLiteral("h3");
    case MarkdownBlock::Kind::bullet:
        return QStringLiteral("bullet");
    case MarkdownBlock::Kind::numbered:
        return QStringLiteral("numbered");
    case MarkdownBlock::Kind::paragraph:
        return QStringLiteral("paragraph");
    }
    return QStringLiteral("paragraph");
}

// Line breaks inside a block stay line breaks in rich text.
QString escapedRichText(const QString &text)
{
    // Escaping comes first; the other way round, the added break tags would be escaped too and
    // show up as text.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

} // namespace

SummaryMarkdownState::SummaryMarkdownState(QObject *parent)
    : QObject(parent)
{
}

void SummaryMarkdownState::setSummary(const QString &summary)
{
    if (m_summary == summary)
        return;
    m_summary = summary;
    Q_EMIT contentChanged();
}

void SummaryMarkdownState::setStyle(const QString &style)
{
    if (m_style == style)
        return;
    m_style = style;
    Q_EMIT contentChanged();
}

bool SummaryMarkdownState::isOpenableLink(const QString &target)
{
    const QUrl url(target, QUrl::StrictMode);
    return url.isValid() && SafeLinkOpener::check(url) == SafeLinkOpener::Verdict::allowed;
}

QString SummaryMarkdownState::richText(const StyledText &text)
{
    QString html;
    for (const InlineRun &run : text.runs) {
        // The text is escaped before tags go round it, so the tags stay live. They nest from code
        // on the inside to the link on the outside: strong code gets its code tag first, then bold
        // around that.
        QString piece = escapedRichText(run.text);
        if (run.code)
            piece = QStringLiteral("<code>") + piece + QStringLiteral("</code>");
        if (run.emphasis)
            piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
        if (run.strong)
            piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
        if (run.strikethrough)
            piece = QStringLiteral("<s>") + piece + QStringLiteral("</s>");
        // Any other address (file:, javascript:, a bare path) is shown as its text and leads nowhere.
        if (!run.link.isEmpty() && isOpenableLink(run.link))
            piece = QStringLiteral("<a href=\"") + run.link.toHtmlEscaped() + QStringLiteral("\">") + piece + QStringLiteral("</a>");
        html += piece;
    }
    return html;
}

QVariantList SummaryMarkdownState::blocks() const
{
    QVariantList list;
    const QList<MarkdownBlock> parsed = MarkdownBlockParser::parse(m_summary);
    for (qsizetype position = 0; position < parsed.size(); ++position) {
        const MarkdownBlock &block = parsed.at(position);
        // Every kind of block carries a marker, not just numbered ones; an index of 3 gives "3.".
        list.append(QVariantMap{{QStringLiteral("kind"), markdownKindName(block.kind)},
                                {QStringLiteral("text"), richText(MarkdownInline::attributedInlineMarkdown(block.text))},
                                {QStringLiteral("depth"), block.depth},
                                {QStringLiteral("marker"), QStringLiteral("%1.").arg(block.index)},
                                {QStringLiteral("isFirst"), position == 0}});
    }
    return list;
}

QString SummaryMarkdownState::fallbackText() const
{
    return richText(MarkdownInline::attributedInlineMarkdown(m_summary));
}

bool SummaryMarkdownState::openLink(const QString &link)
{
    // QML can pass any string here, so the check made while drawing is made again.
    if (!isOpenableLink(link))
        return false;
    SafeLinkOpener &opener = m_opener ? *m_opener : SafeLinkOpener::shared();
    return opener.open(QUrl(link, QUrl::StrictMode));
}

} // namespace quorvel
