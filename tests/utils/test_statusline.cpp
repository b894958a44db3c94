/*
 * Checks the text of status and error lines and how they reach a CaptureStatus, which collects the
 * lines sent while it is installed. FormatStatusLineErr is compared directly with fixed texts,
 * then serves as the reference for lines sent by several threads. The last test shows that a
 * capture receives nothing once it is destroyed.
 */
#include <thread>

#include <gtest/gtest.h>

#include "support/capturestatus.h"
#include "utils/statusline.h"

TEST(StatusLineTest, ErrorLinesCarryTheirCode)
{
    struct Case
    {
        signed char code;
        const char* line;
    } cases[] = {
        {-1, "Couldn't launch evolution. Error code: -1"},
        {0, "Couldn't launch evolution. Error code: 0"},
        {12, "Couldn't launch evolution. Error code: 12"},
        {-128, "Couldn't launch evolution. Error code: -128"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.line, FormatStatusLineErr("Couldn't launch evolution.", c.code));
}

TEST(StatusLineTest, QuotedPathForm)
{
    EXPECT_EQ("Loaded population from \"/tmp/a b.pop\".",
              "Loaded population from" + QuotedPath("/tmp/a b.pop") + ".");
}

TEST(StatusLineTest, LinesFromManyThreadsKeepEachThreadsOrder)
{
    CaptureStatus capture;
    StatusLine("first");
    const int threads = 4, lines = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < lines; ++i)
                StatusLineErr(wxString::Format("t%d", t), (signed char)(i % 100));
        });
    for (auto& w : workers)
        w.join();
    auto all = capture.Lines();
    // One line from the main thread plus 4 * 200 from the workers: 801, with none lost or split.
    ASSERT_EQ(1u + threads * lines, all.size());
    EXPECT_EQ("first", all[0]);
    std::vector<int> next(threads, 0);
    for (size_t k = 1; k < all.size(); ++k)
    {
        // The digit after "t" names the sending thread, so this decoding holds for at most ten
        // threads. Threads may interleave freely; next[t] checks the order within each.
        int t = all[k][1] - '0';
        ASSERT_EQ(FormatStatusLineErr(wxString::Format("t%d", t), (signed char)(next[t] % 100)), all[k]);
        ++next[t];
    }
}

TEST(StatusLineTest, UninstalledSinkReceivesNothing)
{
    std::unique_ptr<CaptureStatus> capture(new CaptureStatus);
    StatusLine("to the sink");
    auto lines = capture->Lines();
    capture.reset();
    StatusLine("to standard error");
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("to the sink", lines[0]);
}
