/*
 * Drives Logger with a scripted ILoggable and an Observable and reads the resulting file back. A
 * working logger frames its records: dated start line, header, one record per notification,
 * trailer, dated end line and an empty line. Other tests make opening or writing fail and check
 * that the failure sticks, that the loggable gets no further calls and which status messages
 * appear. The last test compares FormatTimeNow with the wx clock.
 */
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <wx/datetime.h>
#include <wx/filefn.h>

#include "support/capturestatus.h"
#include "support/tempdir.h"
#include "utils/iloggable.h"
#include "utils/logger.h"
#include "utils/observable.h"

namespace
{
// Writes a header, `recordParts` strings per record and a trailer, and
// counts the calls.
class ScriptedLoggable : public ILoggable
{
public:
    // Several parts make one record out of several WriteString calls, so that a write can fail
    // between them.
    explicit ScriptedLoggable(std::vector<std::string> recordParts = {"record\n"}) : mParts(std::move(recordParts)) {}

    void StartLog(Logger* logger) override
    {
        ++mStarts;
        logger->WriteString("header\n");
    }
    void Log(Logger* logger) override
    {
        ++mRecords;
        for (const std::string& part : mParts)
            logger->WriteString(part);
    }
    void EndLog(Logger* logger) override
    {
        ++mEnds;
        logger->WriteString("trailer\n");
    }

    int mStarts = 0, mRecords = 0, mEnds = 0;

private:
    std::vector<std::string> mParts;
};

// Splits a log file into its lines, each with its line feed removed.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0, end;
    // Empty lines are kept, as a log block ends with one: "a\n\nb\n" gives "a", "" and "b".
    while ((end = text.find('\n', from)) != std::string::npos)
    {
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    // After the loop `from` stands just past the last line feed, which is the end of the text
    // unless an unfinished line follows.
    EXPECT_EQ(from, text.size()) << "text after the last line feed";
    return lines;
}

// The date differs from run to run, so just the prefix and the presence of something after it are
// checked.
void ExpectDateLine(const std::string& line, const std::string& prefix)
{
    EXPECT_EQ(0u, line.find(prefix)) << line;
    EXPECT_GT(line.size(), prefix.size()) << "no date in: " << line;
}

TEST(Logger, TwoLoggersOnOneFileGiveTwoFramedBlocks)
{
    TempDir dir;
    CaptureStatus status;
    const wxString path = dir.File("robot.log");
    // This line must survive as the first one, which shows that the logger appends.
    ASSERT_TRUE(TempDir::Write(path, "%earlier content\n"));
    Observable observable;
    ScriptedLoggable loggable;
    for (int block = 0; block < 2; ++block)
    {
        Logger logger(path, &loggable);
        EXPECT_TRUE(logger.Ok());
        observable.AddObserver(&logger);
        // The first block gets one record and the second two, so a record written to the wrong
        // block would show.
        for (int i = 0; i <= block; ++i)
        {
            // NotifyObservers does nothing without a preceding SetChanged, so it is repeated for
            // each record.
            observable.SetChanged();
            observable.NotifyObservers();
        }
        // The observable keeps the logger's address, so the logger must be removed before it is
        // destroyed at the end of this pass. That destruction writes the trailer and the end line.
        observable.DeleteObserver(&logger);
    }
    const std::vector<std::string> lines = LinesOf(TempDir::Read(path));
    // One earlier line, six lines for the block with one record and seven for the block with two
    // make 14.
    ASSERT_EQ(14u, lines.size());
    EXPECT_EQ("%earlier content", lines[0]);
    ExpectDateLine(lines[1], "%Log started at ");
    EXPECT_EQ((std::vector<std::string>{"header", "record", "trailer"}),
              std::vector<std::string>(lines.begin() + 2, lines.begin() + 5));
    ExpectDateLine(lines[5], "%Log ended at ");
    EXPECT_EQ("", lines[6]);
    ExpectDateLine(lines[7], "%Log started at ");
    EXPECT_EQ((std::vector<std::string>{"header", "record", "record", "trailer"}),
              std::vector<std::string>(lines.begin() + 8, lines.begin() + 12));
    ExpectDateLine(lines[12], "%Log ended at ");
    EXPECT_EQ("", lines[13]);
    EXPECT_EQ(2, loggable.mStarts);
    EXPECT_EQ(3, loggable.mRecords);
    EXPECT_EQ(2, loggable.mEnds);
    EXPECT_TRUE(status.Lines().empty());
}

TEST(Logger, UpdateIgnoresItsArgumentsAndWritesOneRecord)
{
    TempDir dir;
    ScriptedLoggable loggable;
    Logger logger(dir.File("x.log"), &loggable);
    int something = 0;
    logger.Update(nullptr, &something);
    EXPECT_EQ(1, loggable.mRecords);
}

TEST(Logger, UnopenableFileWritesNothingAndNeverCallsTheLoggable)
{
    TempDir dir;
    CaptureStatus status;
    const wxString path = dir.File("missing/dir/robot.log");
    ScriptedLoggable loggable;
    {
        // The scope makes the destructor run before the checks: it must not ask for a trailer when
        // no header was written.
        Logger logger(path, &loggable);
        EXPECT_FALSE(logger.Ok());
        EXPECT_TRUE(logger.HasFailed());
        logger.Update(nullptr, nullptr);
        logger.WriteString("dropped\n");
    }
    // One message in all: the Update and WriteString after the failed open stay silent.
    EXPECT_EQ(std::vector<wxString>{"Logger - Couldn't open file \"" + path + "\" for writing."}, status.Lines());
    EXPECT_EQ(0, loggable.mStarts);
    EXPECT_EQ(0, loggable.mRecords);
    EXPECT_EQ(0, loggable.mEnds);
    EXPECT_FALSE(wxFileExists(path));
}

TEST(Logger, WriteErrorReportsTwiceAndDropsTheRest)
{
    CaptureStatus status;
    ScriptedLoggable loggable;
    {
        // The device opens without error and refuses the first write, so the failure comes from
        // the dated start line, already in the constructor.
        Logger logger("/dev/full", &loggable);
        EXPECT_FALSE(logger.Ok());
        logger.Update(nullptr, nullptr);
        logger.WriteString("dropped\n");
        // What failed, for the evolution driver to end its run with.
        EXPECT_TRUE(logger.HasFailed());
        EXPECT_EQ(" \"/dev/full\" (No space left on device)", logger.GetFailure());
        EXPECT_FALSE(logger.Close());
    }
    const std::vector<wxString> lines = status.Lines();
    ASSERT_EQ(2u, lines.size()) << status.Dump();
    EXPECT_EQ("Logger - Error during write, closing log.", lines[0]);
    // The second message quotes the text that could not be written. It holds a date and its own
    // line feed, hence the checks of its two ends instead of the whole.
    EXPECT_TRUE(lines[1].StartsWith("Logger - Tried to write \"%Log started at ")) << lines[1];
    EXPECT_TRUE(lines[1].EndsWith("\n\"")) << lines[1];
    EXPECT_EQ(0, loggable.mRecords);
    EXPECT_EQ(0, loggable.mEnds);
}

// Lowers the process's file size limit for one test, so that writes beyond
// it fail with EFBIG (the signal it would raise is ignored meanwhile).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &mOld);
        // The default action of SIGXFSZ ends the process; with the signal ignored the write
        // returns an error that the logger can report.
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = mOld;
        // The hard limit stays as it was, since an unprivileged process could not raise it again
        // and the destructor could not restore the old value.
        limit.rlim_cur = bytes;
        mOk = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the handler, so no write can meet the low limit while the
        // signal is fatal again.
        setrlimit(RLIMIT_FSIZE, &mOld);
        std::signal(SIGXFSZ, mOldHandler);
    }
    bool Ok() const { return mOk; }

private:
    rlimit mOld;
    void (*mOldHandler)(int);
    bool mOk = false;
};

TEST(Logger, WriteErrorInTheMiddleOfARecordDropsItsRemainingParts)
{
    TempDir dir;
    CaptureStatus status;
    const wxString path = dir.File("experiment.log");
    ScriptedLoggable loggable({"part-one\n", "part-two\n", "part-three\n"});
    Observable observable;
    std::string before;
    {
        Logger logger(path, &loggable);
        ASSERT_TRUE(logger.Ok());
        observable.AddObserver(&logger);
        // Reading the start line and header here, while the logger is open, relies on their having
        // reached the file already.
        before = TempDir::Read(path);
        {
            // "part-one\n" has 9 bytes, so a limit of the present size plus 9 lets the first part
            // in exactly and refuses the next byte.
            FileSizeLimit limit(before.size() + std::string("part-one\n").size());
            ASSERT_TRUE(limit.Ok());
            observable.SetChanged();
            observable.NotifyObservers();
        }
        // The limit is lifted again by now, yet the logger must stay failed: the notification
        // below may not add a record.
        EXPECT_FALSE(logger.Ok());
        observable.SetChanged();
        observable.NotifyObservers();
        observable.DeleteObserver(&logger);
    }
    EXPECT_EQ(before + "part-one\n", TempDir::Read(path));
    // "part-two" is reported because its write failed; "part-three" is dropped without a message
    // of its own.
    EXPECT_EQ((std::vector<wxString>{"Logger - Error during write, closing log.",
                                     "Logger - Tried to write \"part-two\n\""}),
              status.Lines());
    // Log ran once, for the first notification; the second one did not reach the loggable.
    EXPECT_EQ(1, loggable.mRecords);
    EXPECT_EQ(0, loggable.mEnds);
}

// Time stamps come from a cache of the last second: they must read as the
// formatting of the clock itself, for every format a log uses, also when
// the formats alternate.
TEST(FormatTimeNow, ReadsAsTheClockFormattedNow)
{
    // "%c" stands at both ends of the list, so from one round to the next the same format comes
    // twice in a row, while within a round the format changes at each step.
    for (int round = 0; round < 3; ++round)
        for (const char* format : {"%c", "%X", "%Y-%m-%d %H:%M:%S", "%c"})
        {
            // Read again when the second changed between the two readings.
            for (int attempt = 0; attempt < 5; ++attempt)
            {
                const wxString before = wxDateTime::Now().Format(format);
                const wxString stamp = FormatTimeNow(format);
                if (wxDateTime::Now().Format(format) != before)
                    continue;
                EXPECT_EQ(before, stamp) << format;
                break;
            }
        }
}

}  // namespace
