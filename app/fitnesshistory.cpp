/*
 * Keeps a mutex-guarded list of fitness records that one thread can extend while others take whole
 * copies of it.
 */
#include "app/fitnesshistory.h"

void FitnessHistory::Clear()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mRecords.clear();
}

void FitnessHistory::Append(unsigned short generation, float best, float average, float worst)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const FitnessRecord record{generation, best, average, worst};
    // Only the last record is compared: appending generations 4, 5, 5 leaves two records, the
    // second with the newer values.
    if (!mRecords.empty() && mRecords.back().generation == generation)
        mRecords.back() = record;
    else
        mRecords.push_back(record);
}

std::vector<FitnessRecord> FitnessHistory::GetRecords() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRecords;
}

size_t FitnessHistory::GetSize() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRecords.size();
}
