#pragma once

#include "google/GoogleReadTools.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace quorvel::test {

// Stands in for the authorised GET: answers each URL (fully encoded) and account from a script and
// records every call in order.
struct FakeGoogleGet
{
    using Script = std::function<GoogleReadTools::Answer(const QString &url, const QString &account)>;

    Script script;
    QList<QPair<QString, QString>> calls; // (url, account)

    static GoogleReadTools::Get bind(const std::shared_ptr<FakeGoogleGet> &fake);
};

// An answer of status 200 with a JSON body written as a raw string.
GoogleReadTools::Answer okJson(const char *json);

} // namespace quorvel::test
