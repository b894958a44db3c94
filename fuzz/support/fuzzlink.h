#ifndef MORAVEL_FUZZ_FUZZLINK_H
#define MORAVEL_FUZZ_FUZZLINK_H

#include <cstddef>
#include <cstdint>

#include "comm/commlink.h"

// A connected link whose replies are the fuzz input: ReceiveString hands
// out the next line (up to and with its "\n", or the rest), ReceiveBuffer
// the next bytes, both from the same stream. When the input is used up a
// receive fails as on a silent robot (code 2); what is sent is dropped.
class FuzzLink : public CommLink
{
public:
    static constexpr signed char TIMEOUT = 2;

    FuzzLink(const uint8_t* data, size_t size) : mData(data), mSize(size), mPos(0) { mConnected = true; }

    bool Exhausted() const { return mPos >= mSize; }

    wxString GetXMLName() override { return "commlink-fuzz"; }
    signed char Connect() override
    {
        mConnected = true;
        return 0;
    }
    signed char Disconnect() override
    {
        mConnected = false;
        return 0;
    }
    signed char SendBuffer(const unsigned char*, unsigned short) override { return mConnected ? 0 : 1; }
    signed char SendString(const wxString&) override { return mConnected ? 0 : 1; }
    signed char ReceiveBuffer(unsigned char* buffer, unsigned short length) override
    {
        if (!mConnected)
            return 1;
        for (unsigned short i = 0; i < length; ++i)
        {
            if (mPos >= mSize)
                return TIMEOUT;
            buffer[i] = mData[mPos++];
        }
        return 0;
    }
    signed char ReceiveString(wxString& string) override
    {
        if (!mConnected)
            return 1;
        if (mPos >= mSize)
            return TIMEOUT;
        const size_t start = mPos;
        while (mPos < mSize && mData[mPos++] != '\n')
        {
        }
        // Bytes as the serial port hands them over: one character each.
        string = wxString::From8BitData((const char*)mData + start, mPos - start);
        return 0;
    }
    signed char Synchronize() override { return 0; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos;
};

#endif
