// The text forms of the settings-file dialect: escape table, attribute texts
// and getters, element tags, the tag parser.
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/capturestatus.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"
#include "utils/xml/xmlstack.h"
#include "utils/xml/xmlutils.h"

namespace
{
// Gives the UTF-8 bytes, which matches the literals that the tests pass in through FromUTF8.
std::string S(const wxString& text)
{
    return std::string(text.utf8_str());
}
}

TEST(XMLUtilsTest, EachEscapableCharacterHasItsEntity)
{
    // Each row is checked in both directions: encoding the text must give the entity form, and
    // decoding that form must give the text back.
    struct Case
    {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"", "&null;"},
        {"&", "&amp;"},
        {" ", "&#32;"},
        {"\"", "&quot;"},
        {"<", "&lt;"},
        {">", "&gt;"},
        {"/", "&#47;"},
        {"=", "="},
        {"plain", "plain"},
        // The ampersands of inserted entities are not escaped again.
        {"a b/c", "a&#32;b&#47;c"},
        {"&lt;", "&amp;lt;"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.encoded, S(XMLUtils::ToXMLString(wxString::FromUTF8(c.text)))) << "text: " << c.text;
        EXPECT_EQ(c.text, S(XMLUtils::FromXMLString(wxString::FromUTF8(c.encoded)))) << "entity: " << c.encoded;
    }
}

TEST(XMLUtilsTest, DecodingTreatsNullPrefixAsEmptyAndAmpersandLast)
{
    EXPECT_EQ("", S(XMLUtils::FromXMLString("&null;")));
    // The marker counts as a prefix: whatever follows it is dropped and the result is empty.
    EXPECT_EQ("", S(XMLUtils::FromXMLString("&null;trailing")));
    // The ampersand must be decoded last. Decoding it first would turn "&amp;lt;" into "&lt;" and
    // then into "<", so a text that contains an entity would not survive.
    EXPECT_EQ("&lt;", S(XMLUtils::FromXMLString("&amp;lt;")));
    // An unknown entity stays as it is.
    EXPECT_EQ("&unknown;", S(XMLUtils::FromXMLString("&unknown;")));
}

TEST(XMLUtilsTest, EveryStringSurvivesEncoding)
{
    // The critical texts are those that contain entities themselves. "&null;" is encoded as
    // "&amp;null;", which no longer starts with the empty marker and so decodes to the original
    // text.
    const char* texts[] = {"",        " ",     "&",      "\"",          "<",          ">",    "/",
                           "&null;",  "&amp;", "&#32;",  "&lt;&gt;",    "a b/c&d\"e<f>g", "  ", "x&null;",
                           "Grüße", "tab\there"};
    for (const char* t : texts)
    {
        wxString text = wxString::FromUTF8(t);
        EXPECT_EQ(t, S(XMLUtils::FromXMLString(XMLUtils::ToXMLString(text)))) << "text: " << t;
    }
}

TEST(XMLUtilsTest, LastAndParentNames)
{
    // The split is at the last dot: "a.b.c" gives "c" and "a.b". Without a dot the whole text is
    // the last name and the parent is empty, and a dot at either end leaves that side empty.
    struct Case
    {
        const char* name;
        const char* last;
        const char* parent;
    } cases[] = {
        {"robot-khepera", "robot-khepera", ""},
        {"modelsettings.robot-khepera", "robot-khepera", "modelsettings"},
        {"a.b.c", "c", "a.b"},
        {"x.", "", "x"},
        {".x", "x", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.last, S(XMLUtils::GetLastName(wxString(c.name)))) << c.name;
        EXPECT_EQ(c.parent, S(XMLUtils::GetParentName(c.name))) << c.name;
    }
    // The cast picks the overload that takes an object; a null object has an empty name.
    EXPECT_EQ("", S(XMLUtils::GetLastName((XMLSerializable*)nullptr)));
}

TEST(XMLAttributeTest, ConstructorsStoreTheFileText)
{
    // The constructor's argument type decides the text. A float gets six decimals, while a double
    // gets six significant digits, so 123456789.0 is stored as 1.23457e+08 and loses its last
    // digits. For strings the last argument chooses whether name and value are escaped or stored
    // as given.
    struct Case
    {
        XMLAttribute attribute;
        const char* text;
    } cases[] = {
        {XMLAttribute("gain", 0.5f), "gain=\"0.500000\""},
        {XMLAttribute("gain", 1.0f / 3.0f), "gain=\"0.333333\""},
        {XMLAttribute("gain", -2.0f), "gain=\"-2.000000\""},
        {XMLAttribute("rate", 0.5), "rate=\"0.5\""},
        {XMLAttribute("rate", 0.1), "rate=\"0.1\""},
        {XMLAttribute("rate", 1e10), "rate=\"1e+10\""},
        {XMLAttribute("rate", 123456789.0), "rate=\"1.23457e+08\""},
        {XMLAttribute("count", -5), "count=\"-5\""},
        {XMLAttribute("seed", 4000000000L), "seed=\"4000000000\""},
        {XMLAttribute("level", (unsigned char)200), "level=\"200\""},
        {XMLAttribute("flag", (int)true), "flag=\"1\""},
        {XMLAttribute("file name", "a b/c", true), "file&#32;name=\"a&#32;b&#47;c\""},
        {XMLAttribute("file", "", true), "file=\"&null;\""},
        {XMLAttribute("raw", "a b", false), "raw=\"a b\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, S(c.attribute.ToString()));
}

TEST(XMLAttributeTest, GettersReadTheStoredText)
{
    // The expected value when a number exceeds the range of long. The rows with 99999999999
    // require a long of 64 bits.
    const long big = LONG_MAX;
    // The number is 10^23 - 1, and 10^23 is a multiple of 256, so the remainder is 255.
    const unsigned char BYTE_OF_HUGE = 255; // 99999999999999999999999 modulo 256
    struct Case
    {
        // Numbers are read from the start of the text, after blanks, up to the first character
        // that does not fit: "1e3x" is 1 as an integer but 1000 as a double. Text without such a
        // start gives 0, including "nan", "inf" and "&null;", and "0x10" stops after its 0.
        const char* text;
        int intValue;
        long longValue;
        double doubleValue;
        // The low 8 bits of the integer part: 300 - 256 = 44, and 511 gives 255. Negative numbers
        // give 0 instead of wrapping around.
        unsigned char byteValue;
        // True needs exactly "1" or "true"; a leading blank, a capital letter or another number
        // makes it false.
        bool boolValue;
    } cases[] = {
        {"300", 300, 300, 300.0, 44, false},
        {"12abc", 12, 12, 12.0, 12, false},
        {"&null;", 0, 0, 0.0, 0, false},
        {"1", 1, 1, 1.0, 1, true},
        {"true", 0, 0, 0.0, 0, true},
        {"True", 0, 0, 0.0, 0, false},
        {"yes", 0, 0, 0.0, 0, false},
        {"0", 0, 0, 0.0, 0, false},
        {"false", 0, 0, 0.0, 0, false},
        {" 1", 1, 1, 1.0, 1, false},
        {"  -42x", -42, -42, -42.0, 0, false},
        {"+7", 7, 7, 7.0, 7, false},
        {"0.5", 0, 0, 0.5, 0, false},
        {".5", 0, 0, 0.5, 0, false},
        {"5.", 5, 5, 5.0, 5, false},
        {"1e3x", 1, 1, 1000.0, 1, false},
        {"1e", 1, 1, 1.0, 1, false},
        {"-2.5e-1", -2, -2, -0.25, 0, false},
        {"256", 256, 256, 256.0, 0, false},
        {"511", 511, 511, 511.0, 255, false},
        {"", 0, 0, 0.0, 0, false},
        {"-", 0, 0, 0.0, 0, false},
        {"nan", 0, 0, 0.0, 0, false},
        {"inf", 0, 0, 0.0, 0, false},
        {"0x10", 0, 0, 0.0, 0, false},
        // Beyond the type's range integers saturate.
        {"99999999999", INT_MAX, 99999999999L, 99999999999.0, 99999999999ULL % 256, false},
        {"-99999999999", INT_MIN, -99999999999L, -99999999999.0, 0, false},
        // The byte is the low 8 bits of the whole number.
        {"99999999999999999999999", INT_MAX, big, 99999999999999999999999.0, BYTE_OF_HUGE, false},
    };
    for (const Case& c : cases)
    {
        // The last argument is false so that the getters see the text of the row unescaped and
        // unchanged.
        XMLAttribute a("key", c.text, false);
        EXPECT_EQ(c.intValue, a.GetIntValue()) << "text: " << c.text;
        EXPECT_EQ(c.longValue, a.GetLongValue()) << "text: " << c.text;
        EXPECT_DOUBLE_EQ(c.doubleValue, a.GetDoubleValue()) << "text: " << c.text;
        EXPECT_FLOAT_EQ((float)c.doubleValue, a.GetFloatValue()) << "text: " << c.text;
        EXPECT_EQ(c.byteValue, a.GetByteValue()) << "text: " << c.text;
        EXPECT_EQ(c.boolValue, a.GetBoolValue()) << "text: " << c.text;
    }
}

TEST(XMLAttributeTest, FloatBeyondItsRangeIsInfinite)
{
    // 1e300 fits a double but lies beyond the largest float, about 3.4e38, so only the float
    // getter returns infinity. Code that reads floats from a file has to check for this itself.
    EXPECT_EQ(std::numeric_limits<float>::infinity(), XMLAttribute("g", "1e300", false).GetFloatValue());
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), XMLAttribute("g", "-1e300", false).GetFloatValue());
    EXPECT_DOUBLE_EQ(1e300, XMLAttribute("g", "1e300", false).GetDoubleValue());
    // 1e999 exceeds even the range of a double.
    EXPECT_TRUE(std::isinf(XMLAttribute("g", "1e999", false).GetDoubleValue()));
}

TEST(XMLAttributeTest, NamesAndValuesAreUnescapedOnlyByTheirGetters)
{
    XMLAttribute a("my key", "a b", true);
    EXPECT_EQ("my key", S(a.GetName()));
    EXPECT_EQ("a b", S(a.GetValue()));
    XMLAttribute empty("label", "", true);
    EXPECT_EQ("", S(empty.GetValue()));
    // The stored text is "&null;", which does not start with a number, so the result is 0.
    EXPECT_EQ(0, empty.GetIntValue());
    // Numeric getters do not unescape: "&#32;5" has no leading number.
    EXPECT_EQ(0, XMLAttribute("n", "&#32;5", false).GetIntValue());
}

TEST(XMLElementTest, TagsListAttributesInOrderOfAddition)
{
    XMLElement element("experiment-khepera");
    EXPECT_EQ("<experiment-khepera>", S(element.GetOpenTag()));
    // The attributes are created with new and handed to the element; the test does not delete
    // them.
    element.AddAttribute(new XMLAttribute("motor_scale", 20));
    element.AddAttribute(new XMLAttribute("file", "a/b", true));
    EXPECT_EQ("<experiment-khepera motor_scale=\"20\" file=\"a&#47;b\">", S(element.GetOpenTag()));
    EXPECT_EQ("</experiment-khepera>", S(element.GetCloseTag()));
    // The tags are built from the current name at each call, so a rename changes the close tag as
    // well.
    element.SetName("experiment-koala");
    EXPECT_EQ("</experiment-koala>", S(element.GetCloseTag()));
}

TEST(XMLElementTest, AttributeLookupIsExactAndFirstWins)
{
    XMLElement element("e");
    element.AddAttribute(new XMLAttribute("Size", 1));
    element.AddAttribute(new XMLAttribute("size", 2));
    element.AddAttribute(new XMLAttribute("size", 3));
    element.AddAttribute(new XMLAttribute("my key", "v", true));
    // Indexes count from 0 in order of addition. "Size" at 0 differs in case, so "size" is found
    // at 1 with the value 2, and the later duplicate with 3 is not reached.
    EXPECT_EQ(1, element.GetAttributeIndex("size"));
    EXPECT_EQ(2, element.GetAttribute("size")->GetIntValue());
    EXPECT_EQ(0, element.GetAttributeIndex("Size"));
    EXPECT_EQ(3, element.GetAttributeIndex("my key")); // compared unescaped
    EXPECT_EQ(-1, element.GetAttributeIndex("SIZE"));
    EXPECT_EQ(nullptr, element.GetAttribute("missing"));
    // Adding a duplicate name does not replace the earlier attribute: all four remain in the
    // array.
    EXPECT_EQ(4u, element.GetAttributesArray().size());
}

TEST(XMLElementTest, TypedReadersSetPresentValuesAndKeepMissingOnes)
{
    XMLElement element("e");
    element.AddAttribute(new XMLAttribute("i", -3));
    element.AddAttribute(new XMLAttribute("l", 7000000000L));
    // The largest unsigned short, which must still be accepted; 65536 is refused in the test of
    // out-of-range values.
    element.AddAttribute(new XMLAttribute("u", 65535));
    element.AddAttribute(new XMLAttribute("b", 1));
    // Larger than a byte: ReadByte succeeds and stores the low 8 bits, 300 - 256 = 44. Unlike
    // ReadUShort it does not refuse the value.
    element.AddAttribute(new XMLAttribute("y", "300", false));
    element.AddAttribute(new XMLAttribute("f", 0.25f));
    element.AddAttribute(new XMLAttribute("d", 1e-7));
    element.AddAttribute(new XMLAttribute("s", "x/y z", true));

    // The starting values differ from those in the element, so a reader that returned true without
    // storing anything would be caught.
    int i = 1;
    long l = 1;
    unsigned short u = 1;
    bool b = false;
    unsigned char y = 1;
    float f = 1;
    double d = 1;
    wxString s = "old";
    EXPECT_TRUE(element.ReadInt("i", i));
    EXPECT_TRUE(element.ReadLong("l", l));
    EXPECT_TRUE(element.ReadUShort("u", u));
    EXPECT_TRUE(element.ReadBool("b", b));
    EXPECT_TRUE(element.ReadByte("y", y));
    EXPECT_TRUE(element.ReadFloat("f", f));
    EXPECT_TRUE(element.ReadDouble("d", d));
    EXPECT_TRUE(element.ReadString("s", s));
    EXPECT_EQ(-3, i);
    EXPECT_EQ(7000000000L, l);
    EXPECT_EQ(65535, u);
    EXPECT_TRUE(b);
    EXPECT_EQ(44, y);
    EXPECT_FLOAT_EQ(0.25f, f);
    EXPECT_DOUBLE_EQ(1e-7, d);
    EXPECT_EQ("x/y z", S(s));

    // The second round asks for a missing name with the same variables. Each reader must return
    // false and leave the value from the first round, so a missing setting does not reset an
    // object's field.
    EXPECT_FALSE(element.ReadInt("none", i));
    EXPECT_FALSE(element.ReadLong("none", l));
    EXPECT_FALSE(element.ReadUShort("none", u));
    EXPECT_FALSE(element.ReadBool("none", b));
    EXPECT_FALSE(element.ReadByte("none", y));
    EXPECT_FALSE(element.ReadFloat("none", f));
    EXPECT_FALSE(element.ReadDouble("none", d));
    EXPECT_FALSE(element.ReadString("none", s));
    EXPECT_EQ(-3, i);
    EXPECT_EQ(7000000000L, l);
    EXPECT_EQ(65535, u);
    EXPECT_TRUE(b);
    EXPECT_EQ(44, y);
    EXPECT_FLOAT_EQ(0.25f, f);
    EXPECT_DOUBLE_EQ(1e-7, d);
    EXPECT_EQ("x/y z", S(s));
}

TEST(XMLElementTest, UnsignedShortOutOfRangeIsReportedAndKept)
{
    // One above the range, one below it, and one with too many digits for a long. The last must
    // not pass after being cut to a smaller number.
    const char* texts[] = {"65536", "-1", "99999999999999999999"};
    for (const char* t : texts)
    {
        // Created anew for each text, so the count of one line below applies to this text alone.
        CaptureStatus status;
        XMLElement element("robot-koala");
        element.AddAttribute(new XMLAttribute("port", t, false));
        unsigned short port = 42;
        EXPECT_FALSE(element.ReadUShort("port", port)) << t;
        EXPECT_EQ(42, port) << t;
        ASSERT_EQ(1u, status.Lines().size()) << t;
        EXPECT_TRUE(status.Lines()[0].StartsWith("XMLElement - Attribute \"port\" of <robot-koala> is out of range"))
            << status.Dump();
    }
}

TEST(XMLElementTest, MissingAttributeReportNamesAttributeAndElement)
{
    CaptureStatus status;
    XMLElement element("evomodel");
    XMLElement::ReportMissing(&element, "seed");
    // A null element is allowed: the report is still written, with an empty name between the
    // brackets.
    XMLElement::ReportMissing(nullptr, "seed");
    ASSERT_EQ(2u, status.Lines().size());
    EXPECT_EQ("XMLElement - Attribute \"seed\" missing in <evomodel>, keeping the current value.",
              S(status.Lines()[0]));
    EXPECT_EQ("XMLElement - Attribute \"seed\" missing in <>, keeping the current value.", S(status.Lines()[1]));
}

TEST(XMLElementTest, ParseHandlesWellFormedAndMalformedTags)
{
    struct Attr
    {
        const char* name;
        const char* value; // unescaped
    };
    // Each row lists the complete messages in order, the name and the attributes that Parse
    // recovers despite errors. Tokens are split at blanks, so in "< e>" the name is empty and "e"
    // becomes an attribute. A missing ">" is reported but the attribute before it is kept, and a
    // value without its closing quote becomes empty without any message.
    struct Case
    {
        const char* tag;
        std::vector<const char*> messages;
        const char* name;
        std::vector<Attr> attributes;
    } cases[] = {
        {"<e a=\"1\" b=\"&#32;x&#47;\">", {}, "e", {{"a", "1"}, {"b", " x/"}}},
        {"<robot-khepera>", {}, "robot-khepera", {}},
        {"<e a=\"\">", {}, "e", {{"a", ""}}},
        // Two blanks: an empty token, reported, and an attribute with empty name and value.
        {"<e a=\"1\"  b=\"2\">",
         {"Wrong attribute in XML tag :<e a=\"1\"  b=\"2\">",
          "Wrong attribute value in XML tag (no quotes?) :/<e a=\"1\"  b=\"2\">"},
         "e",
         {{"a", "1"}, {"", ""}, {"b", "2"}}},
        // "=" inside a value belongs to the value: it comes back whole.
        {"<e v=\"x=y\" w=\"2\">", {}, "e", {{"v", "x=y"}, {"w", "2"}}},
        {"<e a=>", {"Wrong attribute value in XML tag (no quotes?) :/<e a=>"},
         "e",
         {{"a", ""}}},
        {"<e a=1>", {"Wrong attribute value in XML tag (no quotes?) :1/<e a=1>"}, "e", {{"a", ""}}},
        {"<e a=\"1>", {}, "e", {{"a", ""}}},
        {"</e>", {"XMLElement.parse cannot handle close tags: </e>"}, "/e", {}},
        {"<e a=\"1\"", {"Invalid XML tag (no < or > ) :<e a=\"1\""}, "e", {{"a", "1"}}},
        {"xe>", {"Invalid XML tag (no < or > ) :xe>"}, "e", {}},
        {"<>", {"XML tag without valid name <>"}, "", {}},
        {"< e>", {"XML tag without valid name < e>", "Wrong attribute in XML tag :< e>",
                  "Wrong attribute value in XML tag (no quotes?) :/< e>"},
         "",
         {{"e", ""}}},
        {"", {"Invalid XML tag (no < or > ) :", "XML tag without valid name "}, "", {}},
    };
    for (const Case& c : cases)
    {
        CaptureStatus status;
        // Parse returns an element even for an empty or broken tag, so callers learn of errors
        // from the status lines and not from a null pointer. The caller owns the element and
        // deletes it below.
        XMLElement* element = XMLElement::Parse(wxString::FromUTF8(c.tag));
        ASSERT_NE(nullptr, element) << c.tag;
        std::vector<wxString> lines = status.Lines();
        // The counts must agree before the loop uses one index for both lists; the attributes
        // below are guarded in the same way.
        ASSERT_EQ(c.messages.size(), lines.size()) << c.tag << "\n" << status.Dump();
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(c.messages[i], S(lines[i])) << c.tag;
        EXPECT_EQ(c.name, S(element->GetName())) << c.tag;
        // A reference into the element, so it must not be used after the delete at the end of the
        // loop.
        XMLAttributeArray& attributes = element->GetAttributesArray();
        ASSERT_EQ(c.attributes.size(), attributes.size()) << c.tag;
        for (size_t i = 0; i < attributes.size(); ++i)
        {
            EXPECT_EQ(c.attributes[i].name, S(attributes[i]->GetName())) << c.tag;
            EXPECT_EQ(c.attributes[i].value, S(attributes[i]->GetValue())) << c.tag;
        }
        delete element;
    }
}

TEST(XMLElementTest, ParseReadsBackWhatOpenTagWrote)
{
    XMLElement original("commlink-serialport");
    // The values contain blanks, slashes, quotes and angle brackets, all of which have a meaning
    // in a tag. Escaping keeps them away from the parser, which splits at blanks and looks for
    // quotes.
    original.AddAttribute(new XMLAttribute("port", "/dev/tty S0", true));
    original.AddAttribute(new XMLAttribute("baudrate", 9600));
    original.AddAttribute(new XMLAttribute("gain", 0.5f));
    original.AddAttribute(new XMLAttribute("note", "<\"&\">", true));
    CaptureStatus status;
    XMLElement* parsed = XMLElement::Parse(original.GetOpenTag());
    EXPECT_TRUE(status.Lines().empty()) << status.Dump();
    // Comparing the rebuilt tag covers the name, the order of the attributes and their escaped
    // texts in one step.
    EXPECT_EQ(S(original.GetOpenTag()), S(parsed->GetOpenTag()));
    EXPECT_EQ("/dev/tty S0", S(parsed->GetAttribute("port")->GetValue()));
    EXPECT_EQ(9600, parsed->GetAttribute("baudrate")->GetIntValue());
    EXPECT_EQ("<\"&\">", S(parsed->GetAttribute("note")->GetValue()));
    delete parsed;
}

TEST(XMLStackTest, PushPopPeek)
{
    XMLStack stack;
    EXPECT_TRUE(stack.IsEmpty());
    // Popping an empty stack returns an empty string and must not disturb the count: after 30
    // pushes the size is exactly 30.
    EXPECT_EQ("", S(stack.Pop()));
    for (int i = 0; i < 30; ++i) // beyond the initial capacity
        stack.Push(wxString::Format("e%d", i));
    EXPECT_EQ(30u, stack.Size());
    // Peek counts from the bottom: 0 is the oldest entry and 29 the newest. Index 30 is one past
    // the top and gives an empty string. Peek removes nothing, so the first Pop still returns e29.
    EXPECT_EQ("e0", S(stack.Peek(0)));
    EXPECT_EQ("e29", S(stack.Peek(29)));
    EXPECT_EQ("", S(stack.Peek(30)));
    EXPECT_EQ("e29", S(stack.Pop()));
    EXPECT_EQ("e28", S(stack.Pop()));
    EXPECT_EQ(28u, stack.Size());
    EXPECT_FALSE(stack.IsEmpty());
}
