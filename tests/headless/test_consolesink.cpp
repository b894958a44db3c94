// The headless status log holds the evaluation's plain lines back and writes
// them, in order, before anything that must show at once.
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "headless/consolestatussink.h"
#include "headless/consolewriter.h"
#include "utils/statusline.h"

namespace
{
// What has reached the stream so far.
std::string Written(std::FILE* stream)
{
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        text.append(buffer, got);
    std::fseek(stream, 0, SEEK_END);
    return text;
}

class ConsoleSinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, mStream);
        mPrevious = SetStatusSink(&mSink);
    }
    void TearDown() override { SetStatusSink(mPrevious); }

    // Declared first: closed after the writer has written its last lines.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> mFile{std::tmpfile(), &std::fclose};
    std::FILE* mStream = mFile.get();
    ConsoleWriter mWriter{mStream};
    ConsoleStatusSink mSink{&mWriter};
    IStatusSink* mPrevious = nullptr;
};

TEST_F(ConsoleSinkTest, PlainLinesWaitAndGoOutInOrderBeforeAnErrorOrAFatalLine)
{
    StatusLinef("Individual %d", 3);
    StatusLine("- Fitness: 0.500");
    EXPECT_EQ("", Written(mStream));

    StatusLineErr("Individual - Error while reading sensor data.", 2);
    EXPECT_EQ("Individual 3\n- Fitness: 0.500\nIndividual - Error while reading sensor data. Error code: 2\n",
              Written(mStream));

    StatusLinef("-- Epoch %d", 0);
    StatusLinef("Fatal error: %s", "lost connection to robot.");
    EXPECT_EQ(1u, mSink.GetFatalCount());
    EXPECT_NE(std::string::npos, Written(mStream).find("-- Epoch 0\nFatal error: lost connection to robot.\n"));

    StatusLinef("- Fitness: %.3f", 0.25);
    mWriter.Flush();
    EXPECT_NE(std::string::npos, Written(mStream).find("robot.\n- Fitness: 0.250\n"));
}

TEST_F(ConsoleSinkTest, QuietLeavesOutPlainLinesButNotErrorsOrFatalLines)
{
    mSink.SetQuiet(true);
    StatusLinef("Individual %d", 1);
    StatusLine("Fatal error: couldn't write \"a\".");
    StatusLineErr("Population - Error while writing file.", 1);
    StatusLine("Evolution finished.");
    mWriter.Flush();
    EXPECT_EQ("Fatal error: couldn't write \"a\".\nPopulation - Error while writing file. Error code: 1\n",
              Written(mStream));
    EXPECT_EQ(1u, mSink.GetFatalCount());
}

TEST_F(ConsoleSinkTest, QuietShowsTheLastPlainLinesBeforeAFatalErrorOnce)
{
    // The reason of a failed start is a plain line of the experiment; the
    // error that ends the run names only the robot.
    mSink.SetQuiet(true);
    for (size_t i = 0; i < ConsoleStatusSink::CONTEXT_LINES + 2; ++i)
        StatusLine(wxString::Format("line %d", (int)i));
    StatusLine("TimeSeriesExperiment - Couldn't open file \"x.dat\" for reading.");
    StatusLineErr("Fatal error: couldn't initialize robot.", 2);
    StatusLine("Evolution finished.");
    StatusLineErr("Another error.", 1);
    // An error that is not fatal drops what came before it.
    StatusLine("Before a plain error.");
    StatusLineErr("A plain error.", 1);
    StatusLine("Fatal error: the end.");
    mWriter.Flush();
    std::string expected;
    for (size_t i = 3; i < ConsoleStatusSink::CONTEXT_LINES + 2; ++i)
        expected += "line " + std::to_string(i) + "\n";
    expected += "TimeSeriesExperiment - Couldn't open file \"x.dat\" for reading.\n"
                "Fatal error: couldn't initialize robot. Error code: 2\n"
                "Another error. Error code: 1\n"
                "A plain error. Error code: 1\n"
                "Fatal error: the end.\n";
    EXPECT_EQ(expected, Written(mStream));
}

TEST_F(ConsoleSinkTest, AFullQueueIsWrittenWithoutWaitingForAFlush)
{
    const std::string line(1000, 'x');
    for (size_t written = 0; written <= ConsoleWriter::QUEUE_BYTES; written += line.size() + 1)
        StatusLine(line);
    EXPECT_GE(Written(mStream).size(), ConsoleWriter::QUEUE_BYTES);
}
} // namespace
