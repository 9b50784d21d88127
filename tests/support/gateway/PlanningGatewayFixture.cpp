/*
 * Publishes a user directly on the service, without a client sign-in, and reads back the requests
 * the double recorded.
 */
#include "PlanningGatewayFixture.h"

namespace quorvel::test {

bool PlanningGatewayTest::signIn()
{
    const nlohmann::ordered_json user{{"id", lowerUser.toStdString()}, {"email", "ada@example.com"},
                                      {"created_at", "2026-01-01T00:00:00Z"}};
    service.publishSignedIn(BackendUser::fromJson(user));
    return service.currentUserId().has_value();
}

RecordedRequest PlanningGatewayTest::onlyRequest() const
{
    EXPECT_EQ(backend.requests().size(), 1);
    // The expectation above does not stop the test, so an empty list must yield a blank request
    // instead of reaching `first()`.
    return backend.requests().isEmpty() ? RecordedRequest{} : backend.requests().first();
}

QString PlanningGatewayTest::query(const RecordedRequest &request)
{
    return QUrl::fromPercentEncoding(request.rawQuery);
}

} // namespace quorvel::test
