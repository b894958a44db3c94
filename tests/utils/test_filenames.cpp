// Names read from outside: control characters are found and shown, and the
// search for a free numbered name is bounded.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/filefn.h>

#include "support/tempdir.h"
#include "utils/filenames.h"

namespace
{

wxString WithChar(const char* before, wxUint32 code, const char* after)
{
    return wxString(before) + wxUniChar(code) + wxString(after);
}

TEST(FileNames, FindsAndShowsControlCharacters)
{
    const struct
    {
        wxString name;
        size_t position;
        const char* shown;
    } cases[] = {
        {"runs/a.iconf", wxString::npos, "runs/a.iconf"},
        {WithChar("x.iconf", 0, "junk"), 7, "x.iconf\\0junk"},
        {WithChar("a", '\t', "b"), 1, "a\\tb"},
        {WithChar("a.iconf", '\r', ""), 7, "a.iconf\\r"},
        {WithChar("", 0x1B, "[31m"), 0, "\\x1B[31m"},
        {WithChar("del", 0x7F, ""), 3, "del\\x7F"},
        {WithChar("c1", 0x85, ""), 2, "c1\\x85"},
        {wxString::FromUTF8("caf\xc3\xa9 \xe2\x82\xac"), wxString::npos, "caf\xc3\xa9 \xe2\x82\xac"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.position, FindControlCharacter(c.name)) << c.shown;
        EXPECT_EQ(wxString::FromUTF8(c.shown), ShowControlCharacters(c.name));
    }
}

TEST(FileNames, FirstFreeNumberedNameIsBounded)
{
    TempDir dir;
    const wxString base = dir.File("a.iconf");
    EXPECT_EQ(base + "0", FirstFreeNumberedName(base, 3));
    ASSERT_TRUE(wxMkdir(base + "0"));
    ASSERT_TRUE(TempDir::Write(base + "1", "a plain file is in the way too"));
    // So is a link to nothing.
    ASSERT_EQ(0, ::symlink("nowhere", (const char*)(base + "2").fn_str()));
    EXPECT_EQ(base + "3", FirstFreeNumberedName(base, 4));
    EXPECT_EQ("", FirstFreeNumberedName(base, 3));
    // A name with a NUL would look taken for ever: no search at all.
    ASSERT_TRUE(TempDir::Write(base, "settings"));
    EXPECT_EQ("", FirstFreeNumberedName(base + wxUniChar(0) + "junk"));
}

} // namespace
