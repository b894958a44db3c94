// The in-process "Simulated arena" link: its options through the prompts and
// settings files, and the link contract over the arena's firmware.
#include <gtest/gtest.h>
#include <wx/defs.h>

#include "comm/simulatedarena.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "support/scriptedprompt.h"
#include "support/tempdir.h"

// The scripted answers are given in the order the questions come: world, seed, step, timing. The
// same link is then configured a second time, so the second half starts from the values chosen in
// the first.
TEST(SimulatedArenaOptionsTest, ConfigurePicksAShippedWorldTheSeedTheStepAndTheTiming)
{
    SimulatedArena link;
    CaptureStatus status;
    {
        // The block ends this prompt's life before the second script is created further down.
        ScriptedPrompt prompt;
        // The shipped worlds sorted: corridor, default, empty, then "Other...".
        prompt.Answer(ScriptedPrompt::CHOICE, 0)
            .Answer(ScriptedPrompt::NUMBER, 42)
            .Answer(ScriptedPrompt::NUMBER, 50)
            .Answer(ScriptedPrompt::MESSAGE, wxNO);
        link.Configure();
        // One question for each scripted answer, so a question added to or dropped from Configure
        // shows up here.
        EXPECT_EQ(4u, prompt.Asked().size());
    }
    EXPECT_EQ("corridor", link.GetWorld());
    EXPECT_EQ(42u, link.GetSeed());
    EXPECT_EQ(50, link.GetStepMs());
    EXPECT_FALSE(link.GetLockstep());
    EXPECT_TRUE(status.Has("SimulatedArena - World set to \"corridor\".")) << status.Dump();

    // Cancelling every question gives the defaults.
    {
        ScriptedPrompt prompt;
        // The link still holds corridor, 42, 50 and no lockstep at this point, so the checks below
        // tell a return to the defaults from merely keeping the current values.
        prompt.Answer(ScriptedPrompt::CHOICE, -1)
            .Answer(ScriptedPrompt::NUMBER, -1)
            .Answer(ScriptedPrompt::NUMBER, -1)
            .Answer(ScriptedPrompt::MESSAGE, wxCANCEL);
        link.Configure();
    }
    EXPECT_EQ("default", link.GetWorld());
    EXPECT_EQ(1u, link.GetSeed());
    EXPECT_EQ(100, link.GetStepMs());
    EXPECT_TRUE(link.GetLockstep());
}

TEST(SimulatedArenaOptionsTest, SavedOptionsLoadBackAndRefusedValuesKeepTheCurrentOnes)
{
    SimulatedArena saved;
    saved.SetWorld("corridor");
    // Larger than 2147483647, so a seed that passed through a signed 32-bit integer on its way to
    // or from the text would not come back equal. All four values also differ from the defaults,
    // so a load that changes nothing fails the checks.
    saved.SetSeed(4000000000u);
    saved.SetStepMs(20);
    saved.SetLockstep(false);
    const std::string text = SaveToText(saved);
    EXPECT_NE(std::string::npos, text.find("<commlink-simarena world=\"corridor\"")) << text;
    SimulatedArena loaded;
    ASSERT_TRUE(LoadFromText(text, loaded));
    EXPECT_EQ("corridor", loaded.GetWorld());
    EXPECT_EQ(4000000000u, loaded.GetSeed());
    EXPECT_EQ(20, loaded.GetStepMs());
    EXPECT_FALSE(loaded.GetLockstep());

    CaptureStatus status;
    // Each attribute carries a value that is refused, yet the load as a whole succeeds. The target
    // already holds the values loaded above, which are not the defaults, so keeping them can be
    // told from resetting them.
    ASSERT_TRUE(LoadFromText("<commlink-simarena world=\"\" seed=\"-3\" step_ms=\"0\" lockstep=\"2\"> "
                             "</commlink-simarena>",
                             loaded));
    EXPECT_EQ("corridor", loaded.GetWorld());
    EXPECT_EQ(4000000000u, loaded.GetSeed());
    EXPECT_EQ(20, loaded.GetStepMs());
    EXPECT_FALSE(loaded.GetLockstep());
    for (const char* name : {"world", "seed", "step_ms", "lockstep"})
        EXPECT_TRUE(status.Contains(wxString("attribute ") + name)) << name << "\n" << status.Dump();
}

TEST(SimulatedArenaLinkTest, AnswersLikeTheRobotWithoutEverWaiting)
{
    SimulatedArena link;
    CaptureStatus status;
    wxString line;
    unsigned char bytes[4];
    // Before Connect, sending and both kinds of receive return 1; once connected, a receive that
    // finds nothing returns 2 instead.
    EXPECT_EQ(1, link.SendString("B\n"));
    EXPECT_EQ(1, link.ReceiveString(line));
    EXPECT_EQ(1, link.ReceiveBuffer(bytes, 1));

    ASSERT_EQ(0, link.Connect());
    EXPECT_EQ(0, link.Connect());
    EXPECT_EQ(2, link.ReceiveString(line)) << "nothing was asked";
    // Two commands in one send: two lines, kept in order, with their "\r\n".
    EXPECT_EQ(0, link.SendString("B\nD,10,10\n"));
    ASSERT_EQ(0, link.ReceiveString(line));
    EXPECT_EQ("b,1,0\r\n", line);
    ASSERT_EQ(0, link.ReceiveString(line));
    EXPECT_EQ("d\r\n", line);
    // The reply carries the 10,10 given in the D command above, so state lasts from one send to
    // the next.
    EXPECT_EQ(0, link.SendString("E\n"));
    ASSERT_EQ(0, link.ReceiveString(line));
    EXPECT_EQ("e,10,10\r\n", line);
    // The reset request puts the robot back: the counters read 0 again.
    const unsigned char reset[] = {0xEE, 0xEE};
    EXPECT_EQ(0, link.SendBuffer(reset, 2));
    EXPECT_EQ(0, link.SendString("H\n"));
    ASSERT_EQ(0, link.ReceiveString(line));
    EXPECT_EQ("h,0,0\r\n", line);
    // Synchronize drops an unread reply; a block read of more than is there fails.
    EXPECT_EQ(0, link.SendString("B\n"));
    EXPECT_EQ(0, link.Synchronize());
    EXPECT_EQ(2, link.ReceiveString(line));
    EXPECT_EQ(0, link.SendString("B\n"));
    // The reply "b,1,0\r\n" has 7 bytes: this read takes 3 and leaves 4 for the next, after which
    // a read of a single byte finds nothing and returns 2.
    EXPECT_EQ(0, link.ReceiveBuffer(bytes, 3));
    // The buffer has no terminating null, so the length is passed explicitly.
    EXPECT_EQ("b,1", std::string((const char*)bytes, 3));
    EXPECT_EQ(0, link.ReceiveBuffer(bytes, 4));
    EXPECT_EQ(",0\r\n", std::string((const char*)bytes, 4));
    EXPECT_EQ(2, link.ReceiveBuffer(bytes, 1));
    EXPECT_EQ(2, link.SendString(""));
    EXPECT_EQ(0, link.Disconnect());
    EXPECT_FALSE(link.GetConnected());
}

TEST(SimulatedArenaLinkTest, AWorldThatCannotBeReadIsReportedAndLeavesTheLinkClosed)
{
    TempDir dir;
    SimulatedArena link;
    CaptureStatus status;
    // The file is never written, so the path leads to nothing and Connect returns 2.
    link.SetWorld(dir.File("missing.world"));
    EXPECT_EQ(2, link.Connect());
    EXPECT_FALSE(link.GetConnected());
    EXPECT_TRUE(status.Contains("SimulatedArena - moravel-arena - Couldn't open the world file")) << status.Dump();

    const wxString tight = dir.File("tight.world");
    // The box covers the whole 100 by 100 area, so the start at 10,10 lies inside it. The file
    // itself can be read, which is why Connect returns 3 here and not 2.
    ASSERT_TRUE(TempDir::Write(tight, "size 100 100\nbox 0 0 100 100\nstart 10 10 0\n"));
    link.SetWorld(tight);
    EXPECT_EQ(3, link.Connect());
    EXPECT_TRUE(status.Contains("does not fit at the start")) << status.Dump();
}
