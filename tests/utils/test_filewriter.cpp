// The file layer every saved file goes through: replacing files appear
// only when complete, appended logs report what they could not write.
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filefn.h>

#include "support/batchhelpers.h"
#include "support/fulldisk.h"
#include "support/tempdir.h"
#include "utils/filewriter.h"

namespace
{

using batchtest::Listing;

TEST(ReplacingFile, AppearsUnderItsNameOnlyWhenCommitted)
{
    // The three durability modes run through the same steps on one name, so each pass has to start
    // from the same earlier file; the last step of the loop puts it back.
    TempDir dir;
    const wxString path = dir.File("001.pop");
    ASSERT_TRUE(TempDir::Write(path, "old run\n"));
    for (ReplacingFile::Durability durability : {ReplacingFile::SYNC, ReplacingFile::SYNC_DATA, ReplacingFile::NO_SYNC})
    {
        ReplacingFile file;
        ASSERT_TRUE(file.Open(path, durability)) << file.GetErrorText();
        ASSERT_TRUE(file.Write(std::string("new ")));
        // The std::string and the wxString overload write to the same file in call order: "new "
        // followed by "run\n" must read back as "new run\n".
        ASSERT_TRUE(file.Write(wxString("run\n")));
        // Until the commit the earlier file is all there is under the name.
        EXPECT_EQ("old run\n", TempDir::Read(path));
        ASSERT_TRUE(file.Commit()) << file.GetErrorText();
        EXPECT_EQ("new run\n", TempDir::Read(path));
        // Comparing the whole listing also catches a temporary file left beside the target after
        // the commit.
        EXPECT_EQ(std::set<std::string>{"001.pop"}, Listing(dir.Path()));
        ASSERT_TRUE(TempDir::Write(path, "old run\n"));
    }
}

TEST(ReplacingFile, DroppedWithoutCommitLeavesTheEarlierFile)
{
    TempDir dir;
    const wxString path = dir.File("best004.ind");
    ASSERT_TRUE(TempDir::Write(path, "earlier\n"));
    {
        // The inner scope ends the object's life without a Commit, so the checks below see the
        // folder as the destructor leaves it.
        ReplacingFile file;
        ASSERT_TRUE(file.Open(path, ReplacingFile::SYNC));
        ASSERT_TRUE(file.Write("half a"));
    }
    EXPECT_EQ("earlier\n", TempDir::Read(path));
    EXPECT_EQ(std::set<std::string>{"best004.ind"}, Listing(dir.Path()));
}

TEST(ReplacingFile, RefusesNamesItCannotReplaceSafely)
{
    TempDir dir;
    ASSERT_TRUE(wxMkdir(dir.File("adir")));
    // The name with the NUL holds "x.pop", a zero character and "junk". A C string made from it
    // would end at "x.pop", so accepting it would create a file under a shorter name than the one
    // asked for; the listing at the end would show that file.
    const struct
    {
        const char* what;
        wxString path;
    } cases[] = {
        {"a directory", dir.File("adir")},
        {"a device", "/dev/null"},
        {"a NUL in the name", dir.File("x.pop") + wxUniChar(0) + "junk"},
        {"no name", wxString()},
        {"a missing folder", dir.File("missing/x.pop")},
    };
    for (const auto& c : cases)
    {
        ReplacingFile file;
        EXPECT_FALSE(file.Open(c.path, ReplacingFile::SYNC)) << c.what;
        EXPECT_TRUE(file.Failed()) << c.what;
        EXPECT_FALSE(file.GetErrorText().empty()) << c.what;
        // A refused Open leaves the object failed: later calls must return false rather than act
        // on a file that was not opened.
        EXPECT_FALSE(file.Write("x")) << c.what;
        EXPECT_FALSE(file.Commit()) << c.what;
    }
    // A rename over the device would leave a regular file in its place, so the test checks that it
    // is still a character device.
    struct stat null;
    ASSERT_EQ(0, ::stat("/dev/null", &null));
    EXPECT_TRUE(S_ISCHR(null.st_mode));
    EXPECT_EQ((std::set<std::string>{"adir"}), Listing(dir.Path()));
}

TEST(ReplacingFile, AFullDiskFailsTheSaveAndKeepsTheEarlierFile)
{
    FullDisk disk;
    const wxString path = disk.File("000.pop");
    {
        ReplacingFile first;
        ASSERT_TRUE(first.Open(path, ReplacingFile::SYNC));
        ASSERT_TRUE(first.Write("the earlier population\n"));
        ASSERT_TRUE(first.Commit()) << first.GetErrorText();
    }
    ASSERT_TRUE(disk.LeaveFree(4096));
    // This object is still alive during the listing below, so its partial copy must be gone by the
    // failed Commit, not just at destruction.
    ReplacingFile file;
    ASSERT_TRUE(file.Open(path, ReplacingFile::SYNC)) << file.GetErrorText();
    const std::string block(1024, 'x');
    bool written = true;
    // Up to 64 blocks of 1024 bytes, 65536 in all, are offered against 4096 free, so early writes
    // may succeed but a later one has to fail.
    for (int i = 0; i < 64 && written; ++i)
        written = file.Write(block);
    EXPECT_FALSE(written);
    // The first failure sticks.
    EXPECT_FALSE(file.Write("y"));
    EXPECT_FALSE(file.Flush());
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ("No space left on device", file.GetErrorText());
    EXPECT_EQ("the earlier population\n", TempDir::Read(path));
    // The files that fill the disk share the folder, so the listing cannot be compared with a
    // fixed set; their names are let through.
    for (const std::string& name : Listing(disk.Path()))
        EXPECT_TRUE(name == "000.pop" || FullDisk::IsFiller(name)) << name;
}

TEST(AppendingFile, AppendsAndReportsAFullDisk)
{
    FullDisk disk;
    const wxString path = disk.File("evorun.log");
    {
        AppendingFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Write("first\n"));
        ASSERT_TRUE(file.Close());
    }
    {
        // A second object on the same path must continue after "first\n" and not truncate it.
        AppendingFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Write("second\n"));
        ASSERT_TRUE(file.Close());
    }
    EXPECT_EQ("first\nsecond\n", TempDir::Read(path));

    ASSERT_TRUE(disk.LeaveFree(0));
    AppendingFile file;
    ASSERT_TRUE(file.Open(path));
    // Flush follows each Write so that a full disk shows inside the loop and not first at Close.
    bool written = true;
    const std::string block(4096, 'x');
    for (int i = 0; i < 64 && written; ++i)
        written = file.Write(block) && file.Flush();
    EXPECT_FALSE(written);
    EXPECT_FALSE(file.Close());
    EXPECT_EQ("No space left on device", file.GetErrorText());
    // Position 0 means the file still begins with both earlier lines; part of a block may follow
    // them.
    EXPECT_EQ(0u, TempDir::Read(path).find("first\nsecond\n"));
}

TEST(AppendingFile, ADeviceThatRefusesWritesIsReported)
{
    AppendingFile file;
    ASSERT_TRUE(file.Open("/dev/full"));
    // The device opens normally and refuses each write. The failure is expected from Write itself,
    // with no Flush in between.
    EXPECT_FALSE(file.Write("x"));
    EXPECT_FALSE(file.Close());
    EXPECT_EQ("No space left on device", file.GetErrorText());
}

} // namespace
