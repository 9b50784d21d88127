// Relative times in the locale's words: the C and POSIX locales (LANG=C, C.UTF-8) read as English, with
// the singular for one of a unit.
#include "support/DateCoding.h"
#include "support/RelativeDateFormat.h"

#include <QtCore/QLocale>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

TEST(RelativeDateFormat, TheCAndPosixLocalesReadAsEnglish)
{
    const QDateTime now(QDate(2026, 12, 28), QTime(12, 0), QTimeZone::utc());
    const struct
    {
        qint64 offset;
        QString text;
    } times[] = {{-1, u"1 second ago"_s},        {-60, u"1 minute ago"_s},       {-3600, u"1 hour ago"_s},
                 {-2 * 3600, u"2 hours ago"_s}, {3600, u"in 1 hour"_s},         {-86400, u"yesterday"_s},
                 {-7 * 86400, u"last week"_s},  {-3 * 7 * 86400, u"3 weeks ago"_s}};
    // Qt's own names for the C locale, the forms a C library spells it in, and the English it stands for.
    const QString locales[] = {QLocale::c().name(), DateCoding::CldrDateFormat::localeId(QLocale::c()),
                               u"POSIX"_s,          u"C.UTF-8"_s,
                               u"c"_s,              u"en_US"_s};
    for (const QString &locale : locales) {
        for (const auto &t : times)
            EXPECT_EQ(namedRelativeDate(now.addSecs(t.offset), now, locale), t.text)
                << locale.toStdString() << " " << t.offset;
    }
    // Another language keeps its own words.
    EXPECT_EQ(namedRelativeDate(now.addSecs(-3600), now, u"de_DE"_s), u"vor 1 Stunde"_s);
}

} // namespace
} // namespace quorvel
