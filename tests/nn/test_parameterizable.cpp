// Parameters by id: storage, reading of unknown ids, and the order in which
// a record list reaches the object.
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "nn/iparameterizable.h"

namespace
{

// Records what reaches SetParameterSelf and exposes the stored map.
class RecordingParams : public IParameterizable
{
public:
    void SetParameterSelf(int id, float param) override { mApplied.emplace_back(id, param); }
    bool Stores(int id) const { return mParameters.count(id) != 0; }
    size_t StoredCount() const { return mParameters.size(); }

    std::vector<std::pair<int, float>> mApplied;
};

TEST(ParameterizableTest, UnsetIdReadsZeroAndIsStoredFromThenOn)
{
    RecordingParams p;
    EXPECT_FALSE(p.Stores(42));
    EXPECT_EQ(0.0f, p.GetParameter(42));
    EXPECT_TRUE(p.Stores(42));
    EXPECT_EQ(1u, p.StoredCount());
    // Reading does not apply anything.
    EXPECT_TRUE(p.mApplied.empty());
}

TEST(ParameterizableTest, SetParameterReplacesAndApplies)
{
    RecordingParams p;
    p.SetParameter(7, 1.5f);
    p.SetParameter(7, -2.0f);
    EXPECT_EQ(-2.0f, p.GetParameter(7));
    ASSERT_EQ(2u, p.mApplied.size());
    EXPECT_EQ(std::make_pair(7, 1.5f), p.mApplied[0]);
    EXPECT_EQ(std::make_pair(7, -2.0f), p.mApplied[1]);
}

TEST(ParameterizableTest, SetParametersAppliesRecordsInVectorOrder)
{
    RecordingParams p;
    std::vector<ParamRecord> records = {{1001, 0.0f}, {1000, 0.25f}, {5, 3.0f}, {1000, 0.75f}};
    p.SetParameters(records);
    ASSERT_EQ(records.size(), p.mApplied.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        EXPECT_EQ(records[i].id, p.mApplied[i].first) << "record " << i;
        EXPECT_EQ(records[i].value, p.mApplied[i].second) << "record " << i;
    }
    // The later record of the same id wins.
    EXPECT_EQ(0.75f, p.GetParameter(1000));
    EXPECT_EQ(3u, p.StoredCount());
}

} // namespace
