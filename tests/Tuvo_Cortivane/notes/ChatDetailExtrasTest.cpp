// The note page's generated extras: drafts and their autosave, making and removing, translation, hand-off.
#include "ChatDetailPageFixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

class ChatDetailExtrasTest : public ChatDetailPageTest
{
};

} // namespace
} // namespace quorvel::test
