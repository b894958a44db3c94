// Settings files on disk: the saver's exact output, the loader's reading of
// saved, hand-edited and damaged files, and the block reader under them.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/wfstream.h>

#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "support/tempdir.h"
#include "utils/xml/xmlloader.h"
#include "utils/xml/xmlreader.h"
#include "utils/xml/xmlsaver.h"
#include "xmltestobjects.h"

namespace
{
// Converts to UTF-8 whatever the locale, so that labels such as "Grüße" compare byte for byte with
// the literals.
std::string S(const wxString& text)
{
    return std::string(text.utf8_str());
}

// The open tag of an untouched TestLeaf. The float gain is written with six decimals and the
// double rate in its short form, while the blank in the label becomes an entity. A change to a
// default or to a number format shows up here first.
const char* const LEAF_DEFAULT_OPEN = "<test-leaf count=\"7\" seed=\"12345\" port=\"80\" flag=\"1\" level=\"3\" "
                                      "gain=\"0.500000\" rate=\"0.25\" label=\"a&#32;b\">";

// Uses EXPECT throughout, so one call reports every field that differs. The float comparison
// allows four units in the last place, which does not cover the rounding to six decimals in the
// file: 1/3 saved as 0.333333 would fail. Test values for mGain must therefore survive six
// decimals, as 0.5 and -1.25 do.
void ExpectSameLeaf(const TestLeaf& expected, const TestLeaf& actual, const std::string& context)
{
    EXPECT_EQ(expected.mCount, actual.mCount) << context;
    EXPECT_EQ(expected.mSeed, actual.mSeed) << context;
    EXPECT_EQ(expected.mPort, actual.mPort) << context;
    EXPECT_EQ(expected.mFlag, actual.mFlag) << context;
    EXPECT_EQ(expected.mLevel, actual.mLevel) << context;
    EXPECT_FLOAT_EQ(expected.mGain, actual.mGain) << context;
    EXPECT_DOUBLE_EQ(expected.mRate, actual.mRate) << context;
    EXPECT_EQ(S(expected.mLabel), S(actual.mLabel)) << context;
}

// A leaf whose every setting differs from the defaults.
TestLeaf OtherLeaf()
{
    TestLeaf leaf;
    leaf.mCount = 0;
    leaf.mSeed = -1;
    // 65535 and 255 are the largest values that 16 and 8 unsigned bits can hold, so the round
    // trips also cover these upper limits.
    leaf.mPort = 65535;
    leaf.mFlag = false;
    leaf.mLevel = 255;
    leaf.mGain = -1.25f;
    leaf.mRate = 1e-5;
    leaf.mLabel = "";
    return leaf;
}

// The tree of the format test: a node with a leaf and an inner node, followed
// by a second top-level leaf.
struct SavedTree
{
    // The second argument gives the root its inner node, which the body dereferences at once. The
    // inner node's mode is not set here; it shows up as 5 in the saved text.
    SavedTree() : root(2, true)
    {
        root.mInner->mLeaf.mCount = 9;
        root.mInner->mLeaf.mLabel = "x/y";
        second = OtherLeaf();
    }
    // The order of the two SaveObject calls is the order of the elements in the file, and the
    // loader has to ask for them in the same order. Close comes last, before a caller reads the
    // file back.
    void Save(const wxString& path)
    {
        XMLSaver saver(path);
        saver.SaveObject(&root);
        saver.SaveObject(&second);
        saver.Close();
    }
    TestNode root;
    TestLeaf second;
};

// The exact bytes of a saved SavedTree. The literals join into a single line; each tag is preceded
// by one blank per level, so the root has one, its children two and the inner leaf three, and a
// close tag is indented like its open tag. The label "x/y" appears as "x&#47;y" and the empty
// label as "&null;".
const char* const SAVED_TREE_TEXT =
    " <test-node mode=\"2\">"
    "  <test-leaf count=\"7\" seed=\"12345\" port=\"80\" flag=\"1\" level=\"3\" gain=\"0.500000\" rate=\"0.25\" "
    "label=\"a&#32;b\">"
    "  </test-leaf>"
    "  <test-node mode=\"5\">"
    "   <test-leaf count=\"9\" seed=\"12345\" port=\"80\" flag=\"1\" level=\"3\" gain=\"0.500000\" rate=\"0.25\" "
    "label=\"x&#47;y\">"
    "   </test-leaf>"
    "  </test-node>"
    " </test-node>"
    " <test-leaf count=\"0\" seed=\"-1\" port=\"65535\" flag=\"0\" level=\"255\" gain=\"-1.250000\" "
    "rate=\"1e-05\" label=\"&null;\">"
    " </test-leaf>";
}

TEST(XMLSaverTest, TreeIsSavedAsOneLineIndentedByDepth)
{
    TempDir dir;
    wxString path = dir.File("settings.xml");
    SavedTree tree;
    // Must exist before Save, since the saver reports its progress while it writes.
    CaptureStatus status;
    tree.Save(path);
    EXPECT_EQ(SAVED_TREE_TEXT, TempDir::Read(path));

    // The saver shows an element's name when it opens it and "done" when it closes it. The three
    // "done" in a row close the inner leaf, the inner node and the root; the last pair belongs to
    // the second leaf.
    std::vector<std::string> expected = {"test-node", "test-leaf", "done", "test-node", "test-leaf",
                                         "done",      "done",      "done", "test-leaf", "done"};
    std::vector<std::string> lines;
    for (const wxString& l : status.Lines())
        lines.push_back(S(l));
    EXPECT_EQ(expected, lines);
}

TEST(XMLSaverTest, SavingReplacesAnExistingFile)
{
    TempDir dir;
    wxString path = dir.File("settings.xml");
    // The old content is far longer than the saved leaf, so any part of it that outlived the save
    // would show in the comparison below.
    ASSERT_TRUE(TempDir::Write(path, std::string(5000, 'z')));
    TestLeaf leaf;
    // Also ties SaveToText to the file form: the tests that use it rely on its text being what a
    // saver writes to disk.
    EXPECT_EQ(std::string(" ") + LEAF_DEFAULT_OPEN + " </test-leaf>", SaveToText(leaf));
    XMLSaver saver(path);
    EXPECT_TRUE(saver.Ok());
    saver.SaveObject(&leaf);
    saver.Close();
    saver.SaveObject(&leaf); // after Close: writes nothing, does not crash
    EXPECT_EQ(std::string(" ") + LEAF_DEFAULT_OPEN + " </test-leaf>", TempDir::Read(path));
}

TEST(XMLSaverTest, UncreatableFileIsReportedAndNothingWritten)
{
    TempDir dir;
    // Three ways to fail: the folder does not exist, the path is itself a folder, and the name is
    // empty.
    const wxString paths[] = {dir.File("no-such-folder/settings.xml"), dir.Path(), ""};
    for (const wxString& path : paths)
    {
        CaptureStatus status;
        // A node with children, so that a saver without a file is asked to go through nested
        // objects as well.
        TestNode node(1, true);
        {
            // The inner scope destroys the saver before the status lines are counted, so a message
            // from its destructor would be noticed too.
            XMLSaver saver(path);
            EXPECT_FALSE(saver.Ok()) << S(path);
            saver.SaveObject(&node);
            saver.Close();
        }
        // The failed constructor reports once. SaveObject and Close on the same saver must add
        // nothing, not even the progress lines of a normal save.
        ASSERT_EQ(1u, status.Lines().size()) << status.Dump();
        // The reason follows ("No such file or directory", ...).
        EXPECT_EQ(0u, S(status.Lines()[0]).find("XMLSaver - Couldn't create file \"" + S(path) + "\" for writing: "))
            << status.Dump();
    }
    EXPECT_FALSE(wxFileExists(dir.File("no-such-folder/settings.xml")));
}

TEST(XMLLoaderTest, SavedTreeLoadsBackAndEveryTagIsShown)
{
    TempDir dir;
    wxString path = dir.File("settings.xml");
    SavedTree saved;
    saved.Save(path);

    // The targets start with values other than the saved ones: mode 0 instead of 2, OtherLeaf
    // where defaults were saved, and defaults where OtherLeaf was saved. A setting that the loader
    // skipped would therefore be caught.
    TestNode root(0, true);
    root.mLeaf = OtherLeaf();
    TestLeaf second;
    CaptureStatus status;
    {
        // Loading consumes the file front to back. The first Load takes the root with all its
        // children, the second takes the remaining leaf, and after that the name of the next
        // element is empty.
        XMLLoader loader(path);
        EXPECT_TRUE(loader.Ok());
        EXPECT_TRUE(loader.Load(nullptr, &root));
        EXPECT_TRUE(loader.Load(nullptr, &second));
        EXPECT_EQ("", S(loader.GetNextElementName()));
    }
    EXPECT_EQ(2, root.mMode);
    EXPECT_EQ(5, root.mInner->mMode);
    ExpectSameLeaf(saved.root.mLeaf, root.mLeaf, "root leaf");
    ExpectSameLeaf(saved.root.mInner->mLeaf, root.mInner->mLeaf, "inner leaf");
    ExpectSameLeaf(saved.second, second, "second leaf");

    // The loader shows every tag it reads, and nothing else for a sound file.
    std::vector<std::string> tags;
    std::string text = SAVED_TREE_TEXT;
    // Cuts the expected text from each "<" to the next ">". This works because a "<" or ">" inside
    // a value would be stored as an entity. It yields ten tags, open and close, in file order.
    for (size_t open = text.find('<'); open != std::string::npos; open = text.find('<', open + 1))
        tags.push_back(text.substr(open, text.find('>', open) - open + 1));
    std::vector<std::string> lines;
    for (const wxString& l : status.Lines())
        lines.push_back(S(l));
    EXPECT_EQ(tags, lines);
}

TEST(XMLLoaderTest, EscapableCharactersSurviveSaveAndLoad)
{
    // Besides the single special characters, the list holds labels that look like escaped text.
    // "&null;" must come back as these six characters and not as an empty label, and "&amp;&#32;"
    // must not be decoded twice.
    const char* labels[] = {"", " ", "/", "&", "\"", "<", ">", "a b/c&d\"e<f>g", "&null;", "&amp;&#32;",
                            "C:\\data\\run 1", "Grüße", "line\nbreak", "run=3.pop", "a=b=\"c\""};
    for (const char* l : labels)
    {
        TestLeaf saved;
        saved.mLabel = wxString::FromUTF8(l);
        std::string text = SaveToText(saved);
        // A saved element has no line breaks of its own; a label that contains one is exempt from
        // the check.
        if (std::string(l).find('\n') == std::string::npos)
        {
            EXPECT_EQ(std::string::npos, text.find('\n')) << text;
        }
        TestLeaf loaded;
        // Differs from every label in the list, so a label that was not loaded cannot pass, not
        // even for the empty one.
        loaded.mLabel = "something else";
        CaptureStatus status;
        EXPECT_TRUE(LoadFromText(text, loaded)) << l;
        EXPECT_EQ(l, S(loaded.mLabel)) << text;
        // The tag parser starts its attribute complaints with "Wrong". Labels with "=" or quotes
        // must not trigger them.
        EXPECT_FALSE(status.Contains("Wrong")) << status.Dump();
    }
    TestLeaf empty;
    empty.mLabel = "";
    EXPECT_NE(std::string::npos, SaveToText(empty).find("label=\"&null;\""));
}

TEST(XMLLoaderTest, HandEditedFileWithTextBetweenTagsLoads)
{
    // Mixes line ends, tabs, free text, a different attribute order and "true" for a flag. The ">"
    // in the notes lies outside any tag and must not be taken for the end of one.
    const std::string text = "Settings for run 4, edited by hand.\r\n"
                             "<test-node mode=\"4\">\r\n"
                             "\t<test-leaf label=\"hand&#32;made\" count=\"11\" seed=\"5\" port=\"81\" flag=\"true\" "
                             "level=\"12\" gain=\"0.75\" rate=\"2\">  notes > here\n"
                             "\t</test-leaf>\n"
                             "</test-node>\n"
                             "trailing text without tags\n";
    TestNode node(0);
    CaptureStatus status;
    EXPECT_TRUE(LoadFromText(text, node));
    EXPECT_EQ(4, node.mMode);
    EXPECT_EQ(11, node.mLeaf.mCount);
    EXPECT_EQ(5, node.mLeaf.mSeed);
    EXPECT_EQ(81, node.mLeaf.mPort);
    EXPECT_TRUE(node.mLeaf.mFlag);
    EXPECT_EQ(12, node.mLeaf.mLevel);
    EXPECT_FLOAT_EQ(0.75f, node.mLeaf.mGain);
    EXPECT_DOUBLE_EQ(2.0, node.mLeaf.mRate);
    EXPECT_EQ("hand made", S(node.mLeaf.mLabel));
    // Neither class may report anything: all attributes are present despite their order, and the
    // text between the tags is no error.
    EXPECT_FALSE(status.Contains("XMLElement")) << status.Dump();
    EXPECT_FALSE(status.Contains("XMLLoader")) << status.Dump();
}

TEST(XMLLoaderTest, StrayCloseTagsAreSkipped)
{
    TestLeaf leaf;
    // The two close tags in front have no open partner and must be passed over to reach the leaf;
    // the two behind it must not turn the result into a failure.
    EXPECT_TRUE(LoadFromText("</a></b><test-leaf count=\"9\"></test-leaf></c></d>", leaf));
    EXPECT_EQ(9, leaf.mCount);
}

TEST(XMLLoaderTest, TagsStraddlingTheBufferBoundaryLoad)
{
    TestLeaf saved = OtherLeaf();
    saved.mLabel = "boundary value";
    const std::string element = SaveToText(saved);
    // Move the element across the 1024-byte boundary one byte at a time, so
    // that every byte of both tags falls once on each side of it.
    for (size_t before = 0; before <= element.size() + 1; ++before)
    {
        std::string text;
        // The filler comes in steps of 12 bytes and may overshoot, so resize trims it. For before
        // = 24 the target is 1000: 84 copies give 1008 bytes, which are cut to 1000.
        while (text.size() < 1024 - before)
            text += "filler text\n";
        text.resize(1024 - before);
        text += element;
        TestLeaf loaded;
        CaptureStatus status;
        ASSERT_TRUE(LoadFromText(text, loaded)) << before;
        ExpectSameLeaf(saved, loaded, "bytes before the boundary: " + std::to_string(before));
        // Exactly the open and the close tag are shown. A tag torn at the boundary would show up
        // as a different count or as an extra complaint.
        ASSERT_EQ(2u, status.Lines().size()) << status.Dump();
    }

    // One tag spanning two boundaries.
    TestLeaf longLabel;
    // The element starts after 900 blanks and its label alone has 1500 characters, so the open tag
    // runs past both byte 1024 and byte 2048.
    longLabel.mLabel = wxString('x', 1500);
    std::string text = std::string(900, ' ') + SaveToText(longLabel) + std::string(700, '\n');
    TestLeaf loaded;
    ASSERT_TRUE(LoadFromText(text, loaded));
    ExpectSameLeaf(longLabel, loaded, "label across two boundaries");
}

TEST(XMLLoaderTest, MissingAttributesKeepTheCurrentValues)
{
    // Starting from OtherLeaf tells kept values from reset ones: an attribute that fell back to
    // its default would differ from the expected leaf.
    TestLeaf leaf = OtherLeaf();
    CaptureStatus status;
    EXPECT_TRUE(LoadFromText("<test-leaf label=\"kept&#32;apart\" count=\"42\"></test-leaf>", leaf));
    EXPECT_EQ(42, leaf.mCount);
    EXPECT_EQ("kept apart", S(leaf.mLabel));
    TestLeaf expected = OtherLeaf();
    expected.mCount = 42;
    expected.mLabel = "kept apart";
    ExpectSameLeaf(expected, leaf, "missing attributes");
    // The six attributes that the tag leaves out. Each needs its own report, while the load as a
    // whole still succeeds.
    const char* missing[] = {"seed", "port", "flag", "level", "gain", "rate"};
    for (const char* name : missing)
        EXPECT_TRUE(status.Has(wxString("XMLElement - Attribute \"") + name +
                               "\" missing in <test-leaf>, keeping the current value."))
            << name << "\n"
            << status.Dump();
}

TEST(XMLLoaderTest, ValuesTheObjectRefusesKeepTheCurrentValues)
{
    TestLeaf leaf;
    CaptureStatus status;
    // Each value is refused at a different point. TestLeaf rejects count 500 by its own range,
    // XMLElement rejects port 70000 because it exceeds 65535, and 1e300 becomes an infinite float
    // that TestLeaf rejects. The load still returns true, and the defaults 7, 80 and 0.5 stay.
    EXPECT_TRUE(LoadFromText("<test-leaf count=\"500\" port=\"70000\" gain=\"1e300\"></test-leaf>", leaf));
    EXPECT_EQ(7, leaf.mCount);
    EXPECT_EQ(80, leaf.mPort);
    EXPECT_FLOAT_EQ(0.5f, leaf.mGain);
    EXPECT_TRUE(status.Contains("TestLeaf - count out of range")) << status.Dump();
    EXPECT_TRUE(status.Contains("XMLElement - Attribute \"port\" of <test-leaf> is out of range")) << status.Dump();
    EXPECT_TRUE(status.Contains("TestLeaf - gain not finite")) << status.Dump();
}

TEST(XMLLoaderTest, MismatchedElementIsReportedAndObjectUnchanged)
{
    // Names are compared with their case, so <Test-Leaf> does not match. Empty input, plain text
    // and a lone close tag all count as "no element".
    struct Case
    {
        const char* text;
        const char* line;
    } cases[] = {
        {"<test-node mode=\"1\"><test-leaf count=\"1\"></test-leaf></test-node>",
         "XMLLoader - Expected <test-leaf> but found <test-node>, keeping the current settings."},
        {"<Test-Leaf count=\"1\"></Test-Leaf>",
         "XMLLoader - Expected <test-leaf> but found <Test-Leaf>, keeping the current settings."},
        {"", "XMLLoader - Expected <test-leaf> but found no element, keeping the current settings."},
        {"no tags at all", "XMLLoader - Expected <test-leaf> but found no element, keeping the current settings."},
        {"</test-leaf>", "XMLLoader - Expected <test-leaf> but found no element, keeping the current settings."},
    };
    for (const Case& c : cases)
    {
        // The count of 0 differs from the 1 in the texts, so even a partial load of a mismatched
        // element would show.
        TestLeaf leaf = OtherLeaf();
        CaptureStatus status;
        EXPECT_FALSE(LoadFromText(c.text, leaf)) << c.text;
        ExpectSameLeaf(OtherLeaf(), leaf, c.text);
        EXPECT_TRUE(status.Has(c.line)) << status.Dump();
    }

    // A child element of another kind: the parent loads, the child keeps its values.
    TestNode node(0);
    CaptureStatus status;
    // The result speaks for the parent alone: a child that does not match is reported but does not
    // make the load fail.
    EXPECT_TRUE(LoadFromText("<test-node mode=\"8\"><other a=\"1\"></other></test-node>", node));
    EXPECT_EQ(8, node.mMode);
    ExpectSameLeaf(TestLeaf(), node.mLeaf, "child");
    EXPECT_TRUE(status.Has("XMLLoader - Expected <test-leaf> but found <other>, keeping the current settings."))
        << status.Dump();
}

TEST(XMLLoaderTest, UnopenableFileIsReportedAndLoadsNothing)
{
    TempDir dir;
    const wxString paths[] = {dir.File("missing.xml"), dir.File("no-such-folder/settings.xml"), dir.Path(), ""};
    for (const wxString& path : paths)
    {
        TestLeaf leaf = OtherLeaf();
        CaptureStatus status;
        XMLLoader loader(path);
        EXPECT_FALSE(loader.Ok()) << S(path);
        // A loader without a file must still answer: an empty name here and false from Load, with
        // the object left as it was.
        EXPECT_EQ("", S(loader.GetNextElementName()));
        EXPECT_FALSE(loader.Load(nullptr, &leaf));
        ExpectSameLeaf(OtherLeaf(), leaf, S(path));
        ASSERT_FALSE(status.Lines().empty());
        // Only the first line is compared, because the failed Load may add a report of its own.
        EXPECT_EQ("XMLLoader - Couldn't open file \"" + S(path) + "\" for reading.", S(status.Lines()[0]));
    }
}

TEST(XMLLoaderTest, NextElementIsPulledOnlyByItsExactName)
{
    TempDir dir;
    wxString path = dir.File("two.xml");
    ASSERT_TRUE(TempDir::Write(path, "<test-leaf count=\"1\"></test-leaf><test-node mode=\"3\"></test-node>"));
    XMLLoader loader(path);
    EXPECT_EQ("test-leaf", S(loader.GetNextElementName()));
    // A request that does not match returns null and consumes nothing, so the same element is
    // still next two lines below. The empty name matches no element either.
    EXPECT_EQ(nullptr, loader.GetNextElement(nullptr, ""));
    EXPECT_EQ(nullptr, loader.GetNextElement(nullptr, "test-node"));
    EXPECT_EQ("test-leaf", S(loader.GetNextElementName()));
    // The caller owns the element that GetNextElement returns, hence the unique_ptr.
    std::unique_ptr<XMLElement> leaf(loader.GetNextElement(nullptr, "test-leaf"));
    ASSERT_NE(nullptr, leaf);
    EXPECT_EQ(1, leaf->GetAttribute("count")->GetIntValue());
    EXPECT_EQ("test-node", S(loader.GetNextElementName()));
    std::unique_ptr<XMLElement> node(loader.GetNextElement(nullptr, "test-node"));
    ASSERT_NE(nullptr, node);
    EXPECT_EQ("", S(loader.GetNextElementName()));
    EXPECT_EQ(nullptr, loader.GetNextElement(nullptr, "test-node"));
}

TEST(XMLLoaderTest, ArraysSaveAndLoadInOrder)
{
    std::vector<std::unique_ptr<TestLeaf>> saved;
    for (int i = 1; i <= 3; ++i)
    {
        saved.emplace_back(new TestLeaf());
        // Counts of 10, 20 and 30 make the order visible after loading.
        saved.back()->mCount = i * 10;
    }
    TempDir dir;
    wxString path = dir.File("array.xml");
    {
        XMLSaver saver(path);
        saver.SaveObjectArray(saved);
        saver.Close();
    }
    EXPECT_EQ(0u, TempDir::Read(path).find(" <test-leaf count=\"10\""));

    TestLeaf a, b, c;
    std::vector<TestLeaf*> loaded = {&a, &b, &c};
    XMLLoader loader(path);
    // The objects must exist beforehand; LoadEnumeration fills them in turn, one element for each.
    EXPECT_TRUE(loader.LoadEnumeration(nullptr, loaded));
    EXPECT_EQ(10, a.mCount);
    EXPECT_EQ(20, b.mCount);
    EXPECT_EQ(30, c.mCount);
    TestLeaf extra;
    std::vector<TestLeaf*> more = {&extra};
    // All three elements have been consumed, so a further object finds none and the call fails.
    EXPECT_FALSE(loader.LoadEnumeration(nullptr, more));
}

namespace
{
// A real file stream that records how many bytes each read asks the file for.
class RecordingFileStream : public wxFileInputStream
{
public:
    // Keeps a reference to the caller's vector, which must outlive the stream. The test below
    // declares the vector before the reader for this reason.
    RecordingFileStream(const wxString& path, std::vector<size_t>& requests)
        : wxFileInputStream(path), mRequests(requests)
    {
    }

protected:
    // wxWidgets calls this hook for the actual read. It records the size asked for, not the number
    // of bytes delivered, so a request at the end of the file counts in full.
    size_t OnSysRead(void* buffer, size_t size) override
    {
        mRequests.push_back(size);
        return wxFileInputStream::OnSysRead(buffer, size);
    }

private:
    std::vector<size_t>& mRequests;
};
}

TEST(XMLReaderTest, ReadsInBlocksOf1024BytesInOnePass)
{
    TempDir dir;
    wxString path = dir.File("blocks.xml");
    std::string text;
    std::string expected;
    // Numbered tags make a lost, repeated or swapped one visible. Just over 3000 bytes need three
    // blocks of 1024.
    for (int i = 0; text.size() < 3000; ++i)
    {
        text += "<t" + std::to_string(i) + "> between\n";
        expected += "<t" + std::to_string(i) + ">";
    }
    ASSERT_TRUE(TempDir::Write(path, text));

    std::vector<size_t> requests;
    XMLReader reader(new RecordingFileStream(path, requests));
    std::string tags;
    // IsDataLeft returns true once the data is used up, so the loop runs while it is false.
    while (!reader.IsDataLeft())
    {
        wxString tag = reader.ReadNextTag();
        // The text behind the last tag is still unread when the loop comes round again.
        // ReadNextTag then finds no further tag and returns an empty string.
        if (tag.empty())
            break;
        tags += S(tag);
    }
    EXPECT_EQ(expected, tags);
    size_t total = 0;
    for (size_t r : requests)
    {
        EXPECT_LE(r, 1024u);
        total += r;
    }
    // One pass: about the file's size is asked for, each byte once.
    EXPECT_LE(total, text.size() + 1024);
    // For this text 3000 / 1024 rounds down to 2, so four requests are allowed: three for the data
    // and one that meets the end.
    EXPECT_LE(requests.size(), text.size() / 1024 + 2);
}

TEST(XMLReaderTest, UntilCharIncludesOrStopsOnTheCharacter)
{
    TempDir dir;
    wxString path = dir.File("chars.xml");
    ASSERT_TRUE(TempDir::Write(path, "ab<cd>ef>gh"));
    XMLReader reader(new wxFileInputStream(path));
    EXPECT_TRUE(reader.Ok());
    EXPECT_FALSE(reader.IsDataLeft());
    // With false the text stops before the character, which stays unread; with true it is
    // included. So "ab" leaves "<" for the next call, which returns "<cd>", and the ">" after "ef"
    // is then returned alone.
    EXPECT_EQ("ab", S(reader.ReadUntilChar('<', false)));
    EXPECT_EQ("<cd>", S(reader.ReadUntilChar('>', true)));
    EXPECT_EQ("ef", S(reader.ReadUntilChar('>', false)));
    EXPECT_EQ(">", S(reader.ReadUntilChar('>', true)));
    // Skips "g" and leaves "h" as the last unread character; reading it uses up the data.
    reader.IgnoreUntilChar('h', false);
    EXPECT_EQ("h", S(reader.ReadUntilChar('h', true)));
    EXPECT_TRUE(reader.IsDataLeft());
    EXPECT_EQ("", S(reader.ReadUntilChar('x', true)));
    EXPECT_EQ("", S(reader.ReadNextTag()));

    XMLReader unterminated(new wxFileInputStream(path));
    // Skips past "f", so ">gh" remains, which has no "<". The read then returns an empty string
    // instead of this partial text, yet consumes it all.
    unterminated.IgnoreUntilChar('f', true);
    EXPECT_EQ("", S(unterminated.ReadUntilChar('<', true))) << "the data ends before the character";
    EXPECT_TRUE(unterminated.IsDataLeft());

    // A reader without a stream behaves like one at the end of its data, so callers need no null
    // check of their own.
    XMLReader none(nullptr);
    EXPECT_FALSE(none.Ok());
    EXPECT_TRUE(none.IsDataLeft());
    EXPECT_EQ("", S(none.ReadNextTag()));
}
