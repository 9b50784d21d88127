#pragma once

// How assertions print the Qt and JSON values they compare. Declared here and compiled once in
// TestPrinters.cpp: without them gtest instantiates its container printer for every such type in every test
// unit (a QString as a list of QChar, a JSON document as nested lists), which is slow to compile and hard to
// read in a failure.

#include <nlohmann/json_fwd.hpp>

#include <QtCore/QtContainerFwd>
#include <QtCore/qglobal.h>

#include <iosfwd>

class QByteArray;
class QChar;
class QDate;
class QDateTime;
class QString;
class QTime;
class QUrl;
class QUuid;
class QVariant;

void PrintTo(const QString &value, std::ostream *os);
void PrintTo(const QByteArray &value, std::ostream *os);
void PrintTo(QChar value, std::ostream *os);
void PrintTo(const QUuid &value, std::ostream *os);
void PrintTo(const QDate &value, std::ostream *os);
void PrintTo(const QTime &value, std::ostream *os);
void PrintTo(const QDateTime &value, std::ostream *os);
void PrintTo(const QUrl &value, std::ostream *os);
void PrintTo(const QVariant &value, std::ostream *os);
void PrintTo(const QStringList &value, std::ostream *os);

NLOHMANN_JSON_NAMESPACE_BEGIN
void PrintTo(const ordered_json &value, std::ostream *os);
NLOHMANN_JSON_NAMESPACE_END
