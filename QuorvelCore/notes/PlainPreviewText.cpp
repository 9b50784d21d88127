#include "notes/PlainPreviewText.h"

#include "support/IcuRegex.h"
#include "support/TextRules.h"

using namespace Qt::StringLiterals;

namespace quorvel {

QString plainPreviewText(const QString &markdown)
{
    // "^" only at the very start of the text: later headings and bullets are caught with the line feed
    // before them, and "\s" takes blank lines before them too.
    static const IcuRegex firstHeading(u"^#{1,6}\\s+"_s);
    static const IcuRegex laterHeading(u"\\n#{1,6}\\s+"_s);
    static const IcuRegex firstBullet(u"^\\s*[-*+]\\s+"_s);
    static const IcuRegex laterBullet(u"\\n\\s*[-*+]\\s+"_s);

    QString text = firstHeading.replaceAll(markdown, u"");
    text = laterHeading.replaceAll(text, u" \u00B7 ");
    text = firstBullet.replaceAll(text, u"");
    text = laterBullet.replaceAll(text, u" ");
    text.replace(u"**"_s, QString());
    text.replace(u"\n\n"_s, u" "_s);
    text.replace(u'\n', u' ');
    return trimmedWhitespaceAndNewlines(text);
}

} // namespace quorvel
