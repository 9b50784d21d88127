/*
 * Looks up functions by name across a list of libraries and checks what problem() says when a
 * function or a library is missing.
 */
#include "support/LibraryFunctions.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// The C library stands in for a library opened on first use: it is always there, with known functions.
TEST(LibraryFunctionsTest, FindsEachFunctionInTheFirstLibraryThatHasItAndSaysWhatIsMissing)
{
    LibraryFunctions found{{u"c"_s, 6}, {u"m"_s, 6}};
    const auto length = found.find<decltype(std::strlen)>("strlen");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
    // Without a type the result can still be tested for null, but not called as cos.
    EXPECT_NE(found.find("cos"), nullptr) << "from the second library";
    EXPECT_TRUE(found.problem().isEmpty()) << found.problem().toStdString();

    // A failed lookup sets the problem text, which was empty after the successful ones.
    EXPECT_EQ(found.find("no_such_function_anywhere"), nullptr);
    EXPECT_TRUE(found.problem().contains(u"no_such_function_anywhere"_s)) << found.problem().toStdString();
}

TEST(LibraryFunctionsTest, ALibraryThatIsNotThereFindsNothingAndSaysWhy)
{
    // strlen is in the first library, which does open, yet the missing second one makes the lookup
    // fail.
    LibraryFunctions missing{{u"c"_s, 6}, {u"quorvel-no-such-library"_s, 3}};
    EXPECT_EQ(missing.find("strlen"), nullptr) << "nothing is found once one library is missing";
    EXPECT_TRUE(missing.problem().contains(u"quorvel-no-such-library"_s)) << missing.problem().toStdString();
}

} // namespace
} // namespace quorvel
