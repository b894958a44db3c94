#ifndef MORAVEL_BENCH_ERRORCOUNTINGSINK_H
#define MORAVEL_BENCH_ERRORCOUNTINGSINK_H

#include <atomic>
#include <cstdio>

#include "utils/statusline.h"

// A benchmark's status sink: plain lines cost nothing; error lines are
// counted, so that a run with failing exchanges is not taken for a fast
// one, and the first five are printed, so a broken link shows why.
class ErrorCountingSink : public IStatusSink
{
public:
    void PostStatusLine(const wxString&) override {}
    void PostStatusLineErr(const wxString& text, signed char error) override
    {
        if (errors++ < 5)
            std::fprintf(stderr, "%s\n", FormatStatusLineErr(text, error).utf8_str().data());
    }
    std::atomic<long> errors{0};
};

#endif
