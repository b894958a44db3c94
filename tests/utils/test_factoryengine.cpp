/*
 * Checks a registry that maps ids, descriptions and XML names to creator functions, first with
 * plain integer ids and then with ids that pair a code with a robot. Each fixture fills its
 * registry in SetUp, and the tests look entries up by index, id, name or position within a robot,
 * then create objects to see which creator ran. Registration order ties this together, since it
 * fixes the indices, decides which of two equal ids wins and gives the positions per robot. Failed
 * lookups are expected to return a neutral value, or false with the output argument left as it
 * was.
 */
#include <memory>

#include <gtest/gtest.h>

#include "utils/factoryengine.h"

namespace
{
// A small class family to register: each creator leaves its mark in the object.
struct Thing
{
    explicit Thing(int kind) : mKind(kind) {}
    virtual ~Thing() = default;
    int mKind;
};

// The kinds 1, 2 and 3 differ so that a test can tell from the object alone which creator the
// registry called. Each creator returns a new object that the caller has to delete, hence the
// unique_ptr around the results below.
Thing* CreateA() { return new Thing(1); }
Thing* CreateB() { return new Thing(2); }
Thing* CreateC() { return new Thing(3); }

class FactoryEngineTest : public ::testing::Test
{
protected:
    // Runs before each test on a new fixture, so the entries have the indices 0, 1 and 2 every
    // time.
    void SetUp() override
    {
        mEngine.RegisterItem(FourCC("Aaaa"), &CreateA, "Alpha", "thing-alpha");
        mEngine.RegisterItem(FourCC("Bbbb"), &CreateB, "Beta", "thing-beta");
        // A repeated id: lookups by id find the first entry.
        mEngine.RegisterItem(FourCC("Aaaa"), &CreateC, "Alpha again", "thing-alpha2");
    }
    FactoryEngine<Thing, int> mEngine;
};
}

TEST(FourCCTest, BytesMostSignificantFirst)
{
    // A wrong value here stops the build, while the table below reports its mismatches when the
    // test runs.
    static_assert(FourCC("Seri") == 1399157353, "usable at compile time");
    struct Case
    {
        int code;
        int expected;
    } cases[] = {
        {FourCC("Seri"), 1399157353},
        {FourCC("Khep"), 0x4B686570},
        {FourCC("Dumm"), 0x44756D6D},
        {FourCC("DuEx"), 0x44754578},
        {FourCC("Sky2"), 0x536B7932},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.code);
    // The same four bytes in reverse order, which a sum of the bytes, for instance, could not tell
    // apart.
    EXPECT_NE(FourCC("Khep"), FourCC("pehK"));
}

TEST_F(FactoryEngineTest, EntriesKeepRegistrationOrder)
{
    // Fatal on a mismatch, because the loop below relies on exactly three entries.
    ASSERT_EQ(3u, mEngine.GetEntryNumber());
    const char* descs[] = {"Alpha", "Beta", "Alpha again"};
    const int ids[] = {FourCC("Aaaa"), FourCC("Bbbb"), FourCC("Aaaa")};
    const int kinds[] = {1, 2, 3};
    for (unsigned i = 0; i < 3; ++i)
    {
        EXPECT_EQ(ids[i], mEngine.GetIDByIndex(i));
        EXPECT_EQ(descs[i], mEngine.GetDescriptionByIndex(i));
        std::unique_ptr<Thing> thing(mEngine.CreateItemWithIndex(i));
        ASSERT_TRUE(thing);
        EXPECT_EQ(kinds[i], thing->mKind);
    }
}

TEST_F(FactoryEngineTest, EachCreationIsANewObject)
{
    std::unique_ptr<Thing> a(mEngine.CreateItemWithID(FourCC("Bbbb")));
    std::unique_ptr<Thing> b(mEngine.CreateItemWithID(FourCC("Bbbb")));
    // Both objects must be alive when their addresses are compared; had the first been deleted,
    // the second could reuse its address.
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
}

TEST_F(FactoryEngineTest, LookupsByIdFindTheFirstEntry)
{
    // 99 is no valid index here, so the 0 expected next must have been written by the lookup.
    unsigned int index = 99;
    ASSERT_TRUE(mEngine.GetIndexByID(FourCC("Aaaa"), index));
    EXPECT_EQ(0u, index);
    ASSERT_TRUE(mEngine.GetIndexByID(FourCC("Bbbb"), index));
    EXPECT_EQ(1u, index);
    EXPECT_EQ("Alpha", mEngine.GetDescriptionByID(FourCC("Aaaa")));
    std::unique_ptr<Thing> thing(mEngine.CreateItemWithID(FourCC("Aaaa")));
    ASSERT_TRUE(thing);
    // Kind 3 would mean that the later entry with the same id had been used.
    EXPECT_EQ(1, thing->mKind);
}

TEST_F(FactoryEngineTest, LookupsByXMLNameAreExact)
{
    // The name "thing-alpha2" belongs to the entry at index 2 but yields the id it shares with
    // index 0, so going from name to id to object ends at the first entry. The misses differ from
    // a real name by case, a missing letter or a trailing space.
    struct Case
    {
        const char* name;
        bool found;
        int id;
    } cases[] = {
        {"thing-alpha", true, FourCC("Aaaa")},
        {"thing-beta", true, FourCC("Bbbb")},
        {"thing-alpha2", true, FourCC("Aaaa")},
        {"Thing-beta", false, 0},
        {"thing-bet", false, 0},
        {"thing-beta ", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases)
    {
        // -7 is none of the registered ids, so a miss that wrote to the output would show.
        int id = -7;
        EXPECT_EQ(c.found, mEngine.GetIDByXMLName(c.name, id)) << c.name;
        EXPECT_EQ(c.found ? c.id : -7, id) << c.name;
    }
}

TEST_F(FactoryEngineTest, UnregisteredIdGivesNothing)
{
    unsigned int index = 42;
    EXPECT_FALSE(mEngine.GetIndexByID(FourCC("Zzzz"), index));
    EXPECT_EQ(42u, index);
    EXPECT_EQ(nullptr, mEngine.CreateItemWithID(FourCC("Zzzz")));
    EXPECT_EQ(wxString(), mEngine.GetDescriptionByID(FourCC("Zzzz")));
}

TEST_F(FactoryEngineTest, IndexPastTheEntriesIsSafe)
{
    // 3 is the first index past the entries; 0xFFFFFFFF would wrap to 0 if a bounds check added 1
    // to it.
    for (unsigned int index : {3u, 4u, 1000u, 0xFFFFFFFFu})
    {
        EXPECT_EQ(0, mEngine.GetIDByIndex(index)) << index;
        EXPECT_EQ(wxString(), mEngine.GetDescriptionByIndex(index)) << index;
        EXPECT_EQ(wxString(), mEngine.GetXMLNameByIndex(index)) << index;
        EXPECT_EQ(nullptr, mEngine.CreateItemWithIndex(index)) << index;
    }
}

TEST(FactoryEngineEmptyTest, EmptyRegistryAnswersNone)
{
    FactoryEngine<Thing, int> engine;
    unsigned int index = 5;
    int id = 5;
    EXPECT_EQ(0u, engine.GetEntryNumber());
    EXPECT_EQ(nullptr, engine.CreateItemWithIndex(0));
    EXPECT_FALSE(engine.GetIndexByID(0, index));
    EXPECT_FALSE(engine.GetIDByXMLName("", id));
    EXPECT_EQ(5u, index);
    EXPECT_EQ(5, id);
}

namespace
{
// Experiments of two robots, registered interleaved, as the real table does.
class DualIDFactoryEngineTest : public ::testing::Test
{
protected:
    static constexpr int R1 = FourCC("Rob1");
    static constexpr int R2 = FourCC("Rob2");

    // Robot R1 gets the indices 0 and 2 and R2 gets 1, so a position within a robot and an overall
    // index can differ.
    void SetUp() override
    {
        mEngine.RegisterItem(DualID(FourCC("E1a_"), R1), &CreateA, "one-a", "exp-1a");
        mEngine.RegisterItem(DualID(FourCC("E2a_"), R2), &CreateB, "two-a", "exp-2a");
        mEngine.RegisterItem(DualID(FourCC("E1b_"), R1), &CreateC, "one-b", "exp-1b");
    }
    DualIDFactoryEngine<Thing> mEngine;
};
}

TEST_F(DualIDFactoryEngineTest, SubIndexIsThePositionAmongTheRobotsEntries)
{
    // R1's position 1 is index 2, because the entry at index 1 belongs to R2 and is not counted.
    struct Case
    {
        int robot;
        unsigned sub;
        unsigned index;
        int code;
        const char* desc;
        int kind;
    } cases[] = {
        {R1, 0, 0, FourCC("E1a_"), "one-a", 1},
        {R1, 1, 2, FourCC("E1b_"), "one-b", 3},
        {R2, 0, 1, FourCC("E2a_"), "two-a", 2},
    };
    EXPECT_EQ(3u, mEngine.GetEntryNumber());
    EXPECT_EQ(2u, mEngine.GetEntryNumber(R1));
    EXPECT_EQ(1u, mEngine.GetEntryNumber(R2));
    for (const Case& c : cases)
    {
        unsigned int index = 99, sub = 99;
        ASSERT_TRUE(mEngine.GetIndexBySubIndex(c.sub, c.robot, index));
        EXPECT_EQ(c.index, index);
        // The way back: the id of the same entry must give the position that the search started
        // from.
        ASSERT_TRUE(mEngine.GetSubIndexByID(DualID(c.code, c.robot), sub));
        EXPECT_EQ(c.sub, sub);
        EXPECT_TRUE(DualID(c.code, c.robot) == mEngine.GetIDBySubIndex(c.sub, c.robot));
        EXPECT_EQ(c.desc, mEngine.GetDescriptionBySubIndex(c.sub, c.robot));
        std::unique_ptr<Thing> thing(mEngine.CreateItemWithSubIndex(c.sub, c.robot));
        ASSERT_TRUE(thing);
        EXPECT_EQ(c.kind, thing->mKind);
    }
}

TEST_F(DualIDFactoryEngineTest, MissingSubIndexOrRobotGivesNone)
{
    // R1 has the positions 0 and 1 and R2 only 0, so the first two rows are one past the end. The
    // others try robots without entries and the largest unsigned position.
    struct Case
    {
        unsigned sub;
        int robot;
    } cases[] = {
        {2, R1}, {1, R2}, {0, FourCC("Nope")}, {0xFFFFFFFFu, R1}, {0, 0},
    };
    for (const Case& c : cases)
    {
        unsigned int index = 77;
        EXPECT_FALSE(mEngine.GetIndexBySubIndex(c.sub, c.robot, index));
        EXPECT_EQ(77u, index);
        // A pair of zeros stands for "no entry", as 0 does for the plain ids.
        EXPECT_TRUE(DualID(0, 0) == mEngine.GetIDBySubIndex(c.sub, c.robot));
        EXPECT_EQ(nullptr, mEngine.CreateItemWithSubIndex(c.sub, c.robot));
        EXPECT_EQ(wxString(), mEngine.GetDescriptionBySubIndex(c.sub, c.robot));
    }
    EXPECT_EQ(0u, mEngine.GetEntryNumber(FourCC("Nope")));
}

TEST_F(DualIDFactoryEngineTest, AnIdIsTheWholePair)
{
    // The code of robot 1's experiment under robot 2's id is another key.
    unsigned int sub = 55, index = 55;
    EXPECT_FALSE(mEngine.GetSubIndexByID(DualID(FourCC("E1b_"), R2), sub));
    EXPECT_FALSE(mEngine.GetIndexByID(DualID(FourCC("E1b_"), R2), index));
    EXPECT_EQ(55u, sub);
    EXPECT_EQ(nullptr, mEngine.CreateItemWithID(DualID(FourCC("E1b_"), R2)));
    // The XML name alone leads to both halves of the id, the code and the robot.
    DualID id;
    ASSERT_TRUE(mEngine.GetIDByXMLName("exp-1b", id));
    EXPECT_TRUE(DualID(FourCC("E1b_"), R1) == id);
}
