#ifndef MORAVEL_TESTS_CAPTURESTATUS_H
#define MORAVEL_TESTS_CAPTURESTATUS_H

#include <mutex>
#include <vector>

#include <wx/string.h>

#include "utils/statusline.h"

// Captures status lines in posting order while it is installed.
// Error lines are kept in the form the status log shows them.
class CaptureStatus : public IStatusSink
{
public:
    CaptureStatus() { mPrevious = SetStatusSink(this); }
    ~CaptureStatus() override { SetStatusSink(mPrevious); }

    void PostStatusLine(const wxString& text) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(text);
    }
    void PostStatusLineErr(const wxString& text, signed char error) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(FormatStatusLineErr(text, error));
    }

    std::vector<wxString> Lines() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }
    // True when some captured line contains `part`.
    bool Contains(const wxString& part) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const auto& line : mLines)
            if (line.Contains(part))
                return true;
        return false;
    }
    // True when some captured line equals `line` exactly.
    bool Has(const wxString& line) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const auto& l : mLines)
            if (l == line)
                return true;
        return false;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.clear();
    }
    // All lines joined with "\n", for failure messages.
    std::string Dump() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        wxString all;
        for (const auto& l : mLines)
            all << l << "\n";
        return std::string(all.utf8_str());
    }

private:
    mutable std::mutex mMutex;
    std::vector<wxString> mLines;
    IStatusSink* mPrevious = nullptr;
};

#endif
