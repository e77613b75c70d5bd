#include <gtest/gtest.h>

#include <string>

#include "frontend/protocol/waitinglines.h"

namespace {

// Words read back byte by byte (xboard) and lines taken whole (UCI), in the
// order they came.
TEST(WaitingLines, KeepsTheLinesInOrder) {
    WaitingLines lines("dropped");
    EXPECT_FALSE(lines.wordWaiting());
    EXPECT_EQ(lines.nextByte(), -1);
    ASSERT_TRUE(lines.add("ab"));
    ASSERT_TRUE(lines.add(" "));
    ASSERT_TRUE(lines.add("c"));
    EXPECT_TRUE(lines.wordWaiting());
    std::string read;
    for (int c = lines.nextByte(); c != -1; c = lines.nextByte()) read += char(c);
    EXPECT_EQ(read, "ab\n \nc\n");
    EXPECT_TRUE(lines.empty());

    ASSERT_TRUE(lines.add("setoption name Hash value 1"));
    ASSERT_TRUE(lines.add("isready"));
    ASSERT_TRUE(lines.add("go"));
    EXPECT_EQ(lines.take(1), "isready");
    EXPECT_EQ(lines.count(), 2u);
    EXPECT_EQ(lines.line(1), "go");
    EXPECT_EQ(lines.take(), "setoption name Hash value 1");
}

// Only blanks left after the words read: no word waits.
TEST(WaitingLines, BlanksAreNoWord) {
    WaitingLines lines("dropped");
    ASSERT_TRUE(lines.add("x \t"));
    EXPECT_EQ(lines.nextByte(), 'x');
    EXPECT_EQ(lines.peekByte(), ' ');
    EXPECT_FALSE(lines.wordWaiting());
}

// The bound counts every line with its line end, what has been read no more;
// a line that would pass it is dropped with the protocol's line, and the end
// of input still gets in.
TEST(WaitingLines, ALineThatPassesTheBoundIsDropped) {
    WaitingLines lines("# dropped");
    const std::string big(WaitingLines::kMaxBytes - 3, 'x');  // with its line end, 2 bytes left
    ASSERT_TRUE(lines.add(big));
    struct Case {
        const char* line;
        bool kept;
        const char* output;
    };
    const Case cases[] = {
        {"ab", false, "# dropped\n"},  // 3 bytes
        {"a", true, ""},               // 2 bytes: exactly the bound
        {"", false, "# dropped\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        testing::internal::CaptureStdout();
        EXPECT_EQ(lines.add(c.line), c.kept);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    }
    lines.addPastBound("quit");
    ASSERT_EQ(lines.count(), 3u);
    EXPECT_EQ(lines.take(2), "quit");
    // Taking and reading free room: "a" taken and one byte read, three bytes fit.
    EXPECT_EQ(lines.take(1), "a");
    EXPECT_EQ(lines.nextByte(), 'x');
    EXPECT_TRUE(lines.add("ab"));
    EXPECT_FALSE(lines.add(""));
}

}  // namespace
