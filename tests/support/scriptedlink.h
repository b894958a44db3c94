#ifndef MORAVEL_TESTS_SCRIPTEDLINK_H
#define MORAVEL_TESTS_SCRIPTEDLINK_H

#include <deque>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

#include "comm/commlink.h"

// A link for tests: it records everything a robot sends and answers from a
// script, without any device and without ever blocking.
//
// - Connect() takes its result from the queue given to ConnectResults(); once
//   the queue is used up it returns the default result (0 unless changed with
//   SetDefaultConnectResult). 0 marks the link connected.
// - Sends and receives on a link that is not connected return 1 (the link
//   contract) and are not recorded.
// - ReceiveBuffer(length) takes `length` bytes from the scripted reply bytes.
//   When fewer are queued it takes what is there (like a device that sent a
//   short reply) and returns TIMEOUT. ReceiveString takes the next scripted
//   line, or returns TIMEOUT when none is left.
// - Strict(): every call of any kind fails the test (a robot that must never
//   touch its link).
class ScriptedLink : public CommLink
{
public:
    // The code of a receive that found nothing (more) to read: the link's wait ran out.
    static constexpr signed char TIMEOUT = 2;

    ScriptedLink() = default;

    // --- script ---
    ScriptedLink& ConnectResults(std::initializer_list<int> results)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (int r : results)
            mConnectResults.push_back((signed char)r);
        return *this;
    }
    ScriptedLink& SetDefaultConnectResult(signed char result)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mDefaultConnectResult = result;
        return *this;
    }
    // Queues reply bytes; successive calls append to the same byte stream.
    ScriptedLink& Reply(std::initializer_list<int> bytes)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (int b : bytes)
            mReplyBytes.push_back((unsigned char)b);
        return *this;
    }
    // Queues one reply line (give it its own "\n" or "\r\n").
    ScriptedLink& ReplyLine(const wxString& line)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mReplyLines.push_back(line);
        return *this;
    }
    // From now on every send returns `code` (0 to send normally again); failed sends are not recorded.
    ScriptedLink& FailSends(signed char code)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSendFailure = code;
        return *this;
    }
    // Marks the link connected or not without a Connect call.
    ScriptedLink& SetConnected(bool connected)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mConnected = connected;
        return *this;
    }
    // Any later use of the link fails the test.
    ScriptedLink& Strict()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStrict = true;
        return *this;
    }

    // --- what happened ---
    // All bytes sent with SendBuffer, in order, as one sequence.
    std::vector<unsigned char> SentBytes() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mSentBytes;
    }
    // The bytes sent with SendBuffer as "91 03 3F" (upper-case hex, one blank apart).
    std::string SentHex() const { return Hex(SentBytes()); }
    // Every SendString text, one entry per call.
    std::vector<wxString> SentStrings() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mSentStrings;
    }
    int ConnectCalls() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mConnectCalls;
    }
    int DisconnectCalls() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mDisconnectCalls;
    }
    int SynchronizeCalls() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mSynchronizeCalls;
    }
    // Scripted replies nobody asked for.
    size_t UnreadReplyBytes() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReplyBytes.size();
    }
    size_t UnreadReplyLines() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReplyLines.size();
    }
    void ClearSent()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSentBytes.clear();
        mSentStrings.clear();
    }

    static std::string Hex(const std::vector<unsigned char>& bytes)
    {
        static const char digits[] = "0123456789ABCDEF";
        std::string text;
        for (unsigned char b : bytes)
        {
            if (!text.empty())
                text += ' ';
            text += digits[b >> 4];
            text += digits[b & 15];
        }
        return text;
    }

    // --- CommLink ---
    wxString GetXMLName() override { return "commlink-scripted"; }

    signed char Connect() override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Use("Connect");
        ++mConnectCalls;
        signed char result = mDefaultConnectResult;
        if (!mConnectResults.empty())
        {
            result = mConnectResults.front();
            mConnectResults.pop_front();
        }
        if (result == 0)
            mConnected = true;
        return result;
    }
    signed char Disconnect() override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Use("Disconnect");
        ++mDisconnectCalls;
        mConnected = false;
        return 0;
    }
    signed char SendBuffer(const unsigned char* buffer, unsigned short length) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Use("SendBuffer");
        if (!mConnected)
            return 1;
        if (mSendFailure)
            return mSendFailure;
        mSentBytes.insert(mSentBytes.end(), buffer, buffer + length);
        return 0;
    }
    signed char SendString(const wxString& string) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Use("SendString");
        if (!mConnected)
            return 1;
        if (mSendFailure)
            return mSendFailure;
        mSentStrings.push_back(string);
        return 0;
    }
    signed char ReceiveBuffer(unsigned char* buffer, unsigned short length) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Use("ReceiveBuffer");
        if (!mConnected)
            return 1;
        for (unsigned short i = 0; i < length; ++i)
        {
            if (mReplyBytes.empty())
                return TIMEOUT;
            buffer[i] = mReplyBytes.front();
            mReplyBytes.pop_front();
        }
        return 0;
    }
    signed char ReceiveString(wxString& string) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Use("ReceiveString");
        if (!mConnected)
            return 1;
        if (mReplyLines.empty())
            return TIMEOUT;
        string = mReplyLines.front();
        mReplyLines.pop_front();
        return 0;
    }
    signed char Synchronize() override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Use("Synchronize");
        ++mSynchronizeCalls;
        return 0;
    }

private:
    void Use(const char* what)
    {
        if (mStrict)
            ADD_FAILURE() << "the link was used (" << what << ") although it must not be";
    }

    mutable std::mutex mMutex;
    std::deque<signed char> mConnectResults;
    signed char mDefaultConnectResult = 0;
    std::deque<unsigned char> mReplyBytes;
    std::deque<wxString> mReplyLines;
    signed char mSendFailure = 0;
    bool mStrict = false;
    std::vector<unsigned char> mSentBytes;
    std::vector<wxString> mSentStrings;
    int mConnectCalls = 0;
    int mDisconnectCalls = 0;
    int mSynchronizeCalls = 0;
};

#endif
