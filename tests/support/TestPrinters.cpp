/*
 * Writes Qt and JSON values into gtest's failure messages through PrintTo overloads, which gtest
 * finds by argument-dependent lookup. The Qt overloads therefore sit in the global namespace with
 * Qt's classes, and the JSON one in nlohmann's. Text goes through gtest's own string printer,
 * while dates, times and variants name their type and say "invalid" when they hold nothing usable.
 */
#include "TestPrinters.h"

#include <nlohmann/json.hpp>

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Text prints as gtest prints a std::string: quoted, with unprintable characters escaped.
void printText(const QString &text, std::ostream *os)
{
    testing::internal::UniversalPrint(text.toStdString(), os);
}

} // namespace

void PrintTo(const QString &value, std::ostream *os)
{
    printText(value, os);
}

// The bytes are copied undecoded, so embedded nulls and bytes that are not UTF-8 reach gtest's
// printer as they are.
void PrintTo(const QByteArray &value, std::ostream *os)
{
    testing::internal::UniversalPrint(value.toStdString(), os);
}

void PrintTo(QChar value, std::ostream *os)
{
    *os << "QChar(";
    printText(QString(value), os);
    *os << ")";
}

void PrintTo(const QUuid &value, std::ostream *os)
{
    *os << value.toString(QUuid::WithoutBraces).toStdString();
}

void PrintTo(const QDate &value, std::ostream *os)
{
    *os << "QDate(" << (value.isValid() ? value.toString(Qt::ISODate).toStdString() : "invalid") << ")";
}

void PrintTo(const QTime &value, std::ostream *os)
{
    *os << "QTime(" << (value.isValid() ? value.toString(Qt::ISODateWithMs).toStdString() : "invalid") << ")";
}

void PrintTo(const QDateTime &value, std::ostream *os)
{
    *os << "QDateTime(" << (value.isValid() ? value.toString(Qt::ISODateWithMs).toStdString() : "invalid") << ")";
}

void PrintTo(const QUrl &value, std::ostream *os)
{
    *os << "QUrl(";
    printText(value.toString(), os);
    *os << ")";
}

void PrintTo(const QVariant &value, std::ostream *os)
{
    *os << "QVariant(" << (value.isValid() ? value.typeName() : "invalid");
    // An int of 5 prints as QVariant(int, "5"); a type with no conversion to text, such as a map,
    // prints its name alone.
    if (value.canConvert<QString>()) {
        *os << ", ";
        printText(value.toString(), os);
    }
    *os << ")";
}

void PrintTo(const QStringList &value, std::ostream *os)
{
    *os << "{";
    // An empty list gives {} and two entries give { "a", "b" }.
    for (qsizetype i = 0; i < value.size(); ++i) {
        *os << (i == 0 ? " " : ", ");
        printText(value[i], os);
    }
    *os << (value.isEmpty() ? "}" : " }");
}

NLOHMANN_JSON_NAMESPACE_BEGIN
void PrintTo(const ordered_json &value, std::ostream *os)
{
    *os << value.dump();
}
NLOHMANN_JSON_NAMESPACE_END
