#include "FakeGoogleGet.h"

#include <qcoro/qcorotask.h>

namespace quorvel::test {

namespace {

// A plain function, not a capturing lambda: the coroutine keeps its parameters alive.
QCoro::Task<GoogleReadTools::Answer> fakeAnswer(std::shared_ptr<FakeGoogleGet> fake, QUrl url, QString account)
{
    const QString text = url.toString(QUrl::FullyEncoded);
    fake->calls.append({text, account});
    co_return fake->script(text, account);
}

} // namespace

GoogleReadTools::Get FakeGoogleGet::bind(const std::shared_ptr<FakeGoogleGet> &fake)
{
    return [fake](QUrl url, QString account) { return fakeAnswer(fake, std::move(url), std::move(account)); };
}

GoogleReadTools::Answer okJson(const char *json)
{
    return {QByteArray(json), 200};
}

} // namespace quorvel::test
