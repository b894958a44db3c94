// Random and damaged settings files through the real loader: loading must
// end, and every loaded value must be one the objects can hold.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/capturestatus.h"
#include "support/tempdir.h"
#include "utils/xml/xmlelement.h"
#include "utils/xml/xmlloader.h"
#include "utils/xml/xmlsaver.h"
#include "xmltestobjects.h"

namespace
{
const char SPECIAL[] = "<>/\"= &;#\n\t";
const char ALPHABET[] = "<>/\"= &;#\nabcdefgilnmoprstuxy-0123456789.e+";

std::string ValidText(const wxString& path)
{
    TestNode root(2, true);
    root.mInner->mLeaf.mLabel = "in/ner & <label>";
    TestLeaf second;
    second.mLabel = "";
    {
        XMLSaver saver(path);
        saver.SaveObject(&root);
        saver.SaveObject(&second);
        saver.Close();
    }
    return TempDir::Read(path);
}

std::string Mutate(std::string text, std::mt19937& random)
{
    int operations = 1 + (int)(random() % 8);
    for (int i = 0; i < operations; ++i)
    {
        size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        size_t length = 1 + random() % 40;
        switch (random() % 5)
        {
        case 0: // replace a byte by any byte
            if (at < text.size())
                text[at] = (char)(random() % 256);
            break;
        case 1: // insert a character the parser cares about
            text.insert(at, 1, SPECIAL[random() % (sizeof SPECIAL - 1)]);
            break;
        case 2: // delete a run
            if (at < text.size())
                text.erase(at, length);
            break;
        case 3: // duplicate a run
            if (at < text.size())
                text.insert(at, text.substr(at, length));
            break;
        default: // cut the file short
            text.resize(at);
            break;
        }
    }
    return text;
}

std::string RandomText(std::mt19937& random, bool bytes)
{
    size_t length = random() % 2500;
    std::string text(length, ' ');
    for (char& c : text)
        c = bytes ? (char)(random() % 256) : ALPHABET[random() % (sizeof ALPHABET - 1)];
    return text;
}

// Every value of a leaf is one it can hold: its own checks kept the count and
// the gain valid, the bool is a real bool, the numbers are numbers.
void ExpectHoldable(const TestLeaf& leaf, int iteration)
{
    unsigned char flagByte;
    std::memcpy(&flagByte, &leaf.mFlag, 1);
    EXPECT_LE(flagByte, 1) << "iteration " << iteration;
    EXPECT_GE(leaf.mCount, 0) << "iteration " << iteration;
    EXPECT_LE(leaf.mCount, 100) << "iteration " << iteration;
    EXPECT_TRUE(std::isfinite(leaf.mGain)) << "iteration " << iteration;
    EXPECT_FALSE(std::isnan(leaf.mRate)) << "iteration " << iteration;
    EXPECT_TRUE(leaf.mLabel.utf8_str().data() != nullptr) << "iteration " << iteration;
}
}

TEST(XMLFuzzTest, RandomAndDamagedFilesLoadSafely)
{
    TempDir dir;
    const std::string valid = ValidText(dir.File("valid.xml"));
    ASSERT_FALSE(valid.empty());
    const wxString path = dir.File("fuzz.xml");

    std::atomic<int> iteration{0};
    auto work = std::async(std::launch::async, [&]() {
        std::mt19937 random(20240517u);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        for (int i = 0; i < 4000 && std::chrono::steady_clock::now() < deadline; ++i)
        {
            iteration = i;
            std::string text;
            switch (i % 4)
            {
            case 0:
                text = RandomText(random, true);
                break;
            case 1:
                text = RandomText(random, false);
                break;
            case 2:
                text = valid.substr(0, random() % (valid.size() + 1));
                break;
            default:
                text = Mutate(valid, random);
                break;
            }
            ASSERT_TRUE(TempDir::Write(path, text)) << "iteration " << i;

            CaptureStatus status;
            TestNode root(0, true);
            TestLeaf second;
            {
                XMLLoader loader(path);
                loader.Load(nullptr, &root);
                loader.Load(nullptr, &second);
                loader.GetNextElementName();
            }
            ExpectHoldable(root.mLeaf, i);
            ExpectHoldable(root.mInner->mLeaf, i);
            ExpectHoldable(second, i);

            // The parser alone on any text, not only on what the reader cuts out.
            XMLElement* element = XMLElement::Parse(wxString::From8BitData(text.data(), text.size() % 300));
            ASSERT_NE(nullptr, element);
            element->GetOpenTag();
            delete element;
        }
    });
    // A hang is a failure of its own: report the iteration and stop, since a
    // thread stuck in a loader cannot be cancelled.
    if (work.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
    {
        std::fprintf(stderr, "Loading did not terminate at iteration %d\n", iteration.load());
        std::abort();
    }
    work.get();
}
