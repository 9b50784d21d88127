/*
 * Pins the text that GoogleTest prints for Qt values and JSON, calling PrintToString directly
 * since failure messages are built the same way. The expected strings are exact, so a change in
 * quoting, spacing or precision in a printer shows up here.
 */
#include "TestPrinters.h"

#include <nlohmann/json.hpp>

#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::Literals::StringLiterals;

// A failing assertion shows these values as a reader would write them, not as lists of characters.
TEST(TestPrintersTest, PrintsQtValuesAndJsonReadably)
{
    using testing::PrintToString;
    // Quotes and line breaks come out escaped, which keeps a printed string on one line.
    EXPECT_EQ(PrintToString(u"Call \"back\"\n"_s), R"("Call \"back\"\n")");
    EXPECT_EQ(PrintToString(QByteArray("ab")), R"("ab")");
    EXPECT_EQ(PrintToString(QChar(u'x')), R"(QChar("x"))");
    EXPECT_EQ(PrintToString(QUuid::fromString(u"6F1C2D3E-0000-4000-8000-0000000000C1")),
              "6f1c2d3e-0000-4000-8000-0000000000c1");
    EXPECT_EQ(PrintToString(QDate(2025, 6, 2)), "QDate(2025-06-02)");
    EXPECT_EQ(PrintToString(QTime(8, 30, 15, 250)), "QTime(08:30:15.250)");
    EXPECT_EQ(PrintToString(QDateTime(QDate(2025, 6, 2), QTime(8, 30), Qt::UTC)),
              "QDateTime(2025-06-02T08:30:00.000Z)");
    // An invalid date has no text of its own, so it is named as such rather than printed empty.
    EXPECT_EQ(PrintToString(QDateTime()), "QDateTime(invalid)");
    EXPECT_EQ(PrintToString(QUrl(u"https://example.com/a?b=1"_s)), R"(QUrl("https://example.com/a?b=1"))");
    EXPECT_EQ(PrintToString(QVariant(42)), R"(QVariant(int, "42"))");
    EXPECT_EQ(PrintToString(QVariant()), "QVariant(invalid)");
    EXPECT_EQ(PrintToString(QStringList{u"a"_s, u"b"_s}), R"({ "a", "b" })");
    EXPECT_EQ(PrintToString(QStringList{}), "{}");
    // The ordered type keeps insertion order; plain nlohmann::json would sort "a" before "b".
    EXPECT_EQ(PrintToString(nlohmann::ordered_json{{"b", 1}, {"a", {true, nullptr}}}), R"({"b":1,"a":[true,null]})");
    // Wrappers print their content through the same overloads.
    EXPECT_EQ(PrintToString(std::optional<QString>(u"x"_s)), R"(("x"))");
}
