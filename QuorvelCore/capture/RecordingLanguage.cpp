/*
 * Offers the fixed language choices, names them for display and picks a default from the desktop's
 * language list. The lookups rest on options(), and label() doubles as the test for whether a code
 * is supported. A separate rule decides when a recording nears or reaches its length limit.
 */
#include "capture/RecordingLanguage.h"

#include "support/TextRules.h"

#include <QtCore/QLocale>

#include <unicode/uloc.h>

namespace quorvel {

namespace RecordingLanguage {

const QList<Option> &options()
{
    static const QList<Option> list{
        {QStringLiteral("English"), QStringLiteral("en")},   {QStringLiteral("Bulgarian"), QStringLiteral("bg")},
        {QStringLiteral("Spanish"), QStringLiteral("es")},   {QStringLiteral("French"), QStringLiteral("fr")},
        {QStringLiteral("German"), QStringLiteral("de")},    {QStringLiteral("Italian"), QStringLiteral("it")},
        {QStringLiteral("Portuguese"), QStringLiteral("pt")}, {QStringLiteral("Russian"), QStringLiteral("ru")},
        {QStringLiteral("Ukrainian"), QStringLiteral("uk")}, {QStringLiteral("Polish"), QStringLiteral("pl")},
        {QStringLiteral("Greek"), QStringLiteral("el")},     {QStringLiteral("Turkish"), QStringLiteral("tr")},
    };
    return list;
}

// Compares exactly, so "EN" finds nothing; callers with mixed case must lower it first, as
// deviceDefaultCode does.
std::optional<QString> label(const QString &code)
{
    for (const Option &option : options()) {
        if (option.code == code)
            return option.label;
    }
    return std::nullopt;
}

QString displayList(const QStringList &codes)
{
    QStringList labels;
    for (const QString &code : codes) {
        // Codes outside the options are dropped, so a list made up only of those reads "None".
        if (auto found = label(code))
            labels.append(*found);
    }
    if (labels.isEmpty())
        return QStringLiteral("None");
    if (labels.size() == 1)
        return labels.first();
    // Taking the last label out first leaves the others for the commas: German and French are
    // joined, then " and Spanish" follows.
    const QString last = labels.takeLast();
    return labels.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

std::optional<QString> deviceDefaultCode(const QStringList &preferredLanguages)
{
    if (preferredLanguages.isEmpty())
        return std::nullopt;
    QString base;
    // The first non-empty piece is the language, so "en-US" gives "en". Later entries of the list
    // are not tried when this one is unsupported.
    for (const QString &piece : preferredLanguages.first().split(u'-')) {
        if (!piece.isEmpty()) {
            base = piece.toLower();
            break;
        }
    }
    if (label(base))
        return base;
    return std::nullopt;
}

std::optional<QString> deviceDefaultCode()
{
    return deviceDefaultCode(QLocale::system().uiLanguages());
}

QList<Option> optionsPreferringDevice(const QStringList &preferredLanguages)
{
    QList<Option> list = options();
    if (const auto code = deviceDefaultCode(preferredLanguages)) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].code == *code) {
                // Moving, rather than swapping, keeps the other languages in their usual order
                // behind the preferred one.
                list.move(i, 0);
                break;
            }
        }
    }
    return list;
}

QList<Option> optionsPreferringDevice()
{
    return optionsPreferringDevice(QLocale::system().uiLanguages());
}

std::optional<QString> endonym(const QString &code)
{
    // ICU names the language alone ("español"); an unknown code comes back as the code itself.
    const QByteArray locale = code.toLatin1();
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    // The code is passed twice: as the language to name and as the language to name it in.
    const int32_t length = uloc_getDisplayLanguage(locale.constData(), locale.constData(), buffer, 128, &status);
    // A name too long for the buffer is a failure status, and the default warning means ICU had no
    // name of its own for this language.
    if (U_FAILURE(status) || length <= 0 || status == U_USING_DEFAULT_WARNING)
        return std::nullopt;
    const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), length);
    if (name.isEmpty() || name == code)
        return std::nullopt;
    // A character outside the basic plane takes two UTF-16 units, which must be upper-cased
    // together.
    const qsizetype firstLength = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return upperCased(QStringView(name).left(firstLength)) + name.mid(firstLength);
}

} // namespace RecordingLanguage

namespace RecordingLengthLimit {

// With a limit of 3600 seconds, 3479 gives none, 3480 gives warn and 3600 gives stop. Stop is
// tested first because those times also satisfy the warn test. A limit of 120 or less warns from
// the start.
Action action(double elapsed, std::optional<double> limit)
{
    if (!limit)
        return Action::none;
    if (elapsed >= *limit)
        return Action::stop;
    if (elapsed >= *limit - warningLeadSeconds)
        return Action::warn;
    return Action::none;
}

} // namespace RecordingLengthLimit

} // namespace quorvel
