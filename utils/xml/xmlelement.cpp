/*
 * Holds the name and attributes of one tag, writes them out as tag text and parses such text back.
 * Parse cuts a tag into tokens and stores the values still escaped; XMLAttribute unescapes them
 * when GetValue is called. The typed readers look an attribute up by name and touch the caller's
 * variable only on success. Problems go to the status line instead of being thrown, so loading
 * continues with the current values.
 */
#include "utils/xml/xmlelement.h"

#include <vector>

#include "utils/statusline.h"

namespace
{
// Splits `text` at every character of `delimiters`. Two adjacent delimiters
// give an empty token; a delimiter at the very end gives none, and neither
// does the empty text.
std::vector<wxString> Split(const wxString& text, const wxString& delimiters)
{
    std::vector<wxString> tokens;
    wxString current;
    // True while characters have arrived since the last delimiter, so the closing > of a tag adds
    // no empty token.
    bool pending = false;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        if (delimiters.Find(*it) != wxNOT_FOUND)
        {
            tokens.push_back(current);
            current.clear();
            pending = false;
        }
        else
        {
            current += *it;
            pending = true;
        }
    }
    if (pending)
        tokens.push_back(current);
    return tokens;
}

// A failed check while parsing: the message goes to the status line and
// parsing goes on.
void Complain(const wxString& message)
{
    StatusLine(message);
}
}

XMLElement::XMLElement(const wxString& name) : mName(name)
{
}

XMLElement::~XMLElement()
{
    // The array holds plain pointers and does not free them itself.
    for (size_t i = 0; i < mAttributes.size(); ++i)
        delete mAttributes[i];
}

wxString XMLElement::GetName() const
{
    return mName;
}

void XMLElement::SetName(const wxString& name)
{
    mName = name;
}

// Takes ownership. Null is dropped because the lookups and GetOpenTag dereference entries without
// a check.
void XMLElement::AddAttribute(XMLAttribute* attribute)
{
    if (attribute)
        mAttributes.push_back(attribute);
}

int XMLElement::GetAttributeIndex(const wxString& name) const
{
    // Compares unescaped names; among duplicates the first wins.
    for (size_t i = 0; i < mAttributes.size(); ++i)
        if (mAttributes[i]->GetName() == name)
            return (int)i;
    return -1;
}

XMLAttribute* XMLElement::GetAttribute(const wxString& name) const
{
    int index = GetAttributeIndex(name);
    if (index < 0)
        return nullptr;
    return mAttributes[index];
}

XMLAttributeArray& XMLElement::GetAttributesArray()
{
    // The live array, not a copy: an attribute removed through it is no longer deleted by the
    // destructor.
    return mAttributes;
}

bool XMLElement::ReadInt(const wxString& name, int& value) const
{
    XMLAttribute* attribute = GetAttribute(name);
    if (!attribute)
        return false;
    value = attribute->GetIntValue();
    return true;
}

bool XMLElement::ReadLong(const wxString& name, long& value) const
{
    XMLAttribute* attribute = GetAttribute(name);
    if (!attribute)
        return false;
    value = attribute->GetLongValue();
    return true;
}

bool XMLElement::ReadUShort(const wxString& name, unsigned short& value) const
{
    XMLAttribute* attribute = GetAttribute(name);
    if (!attribute)
        return false;
    // Read as a long first, since a direct cast would wrap 65536 to 0. Text without a leading
    // number reads as 0 and is accepted.
    long number = attribute->GetLongValue();
    if (number < 0 || number > 65535)
    {
        StatusLine("XMLElement - Attribute \"" + name + "\" of <" + mName + "> is out of range (" +
                   wxString::Format("%ld", number) + "), keeping the current value.");
        return false;
    }
    value = (unsigned short)number;
    return true;
}

bool XMLElement::ReadBool(const wxString& name, bool& value) const
{
    XMLAttribute* attribute = GetAttribute(name);
    if (!attribute)
        return false;
    // A text other than "true" or "1" sets false and still counts as found.
    value = attribute->GetBoolValue();
    return true;
}

bool XMLElement::ReadByte(const wxString& name, unsigned char& value) const
{
    XMLAttribute* attribute = GetAttribute(name);
    if (!attribute)
        return false;
    // Not range-checked as in ReadUShort: 300 arrives as its low 8 bits, 44.
    value = attribute->GetByteValue();
    return true;
}

bool XMLElement::ReadFloat(const wxString& name, float& value) const
{
    XMLAttribute* attribute = GetAttribute(name);
    if (!attribute)
        return false;
    value = attribute->GetFloatValue();
    return true;
}

bool XMLElement::ReadDouble(const wxString& name, double& value) const
{
    XMLAttribute* attribute = GetAttribute(name);
    if (!attribute)
        return false;
    value = attribute->GetDoubleValue();
    return true;
}

bool XMLElement::ReadString(const wxString& name, wxString& value) const
{
    XMLAttribute* attribute = GetAttribute(name);
    if (!attribute)
        return false;
    value = attribute->GetValue();
    return true;
}

void XMLElement::ReportMissing(const XMLElement* element, const wxString& name)
{
    // A null element is allowed and is reported with an empty name.
    wxString where = element ? element->GetName() : wxString();
    StatusLine("XMLElement - Attribute \"" + name + "\" missing in <" + where + ">, keeping the current value.");
}

wxString XMLElement::GetOpenTag() const
{
    wxString tag = "<" + mName;
    for (size_t i = 0; i < mAttributes.size(); ++i)
        tag << " " << mAttributes[i]->ToString();
    tag << ">";
    return tag;
}

wxString XMLElement::GetCloseTag() const
{
    return "</" + mName + ">";
}

// Returns a new element that the caller must delete, never null even for a malformed tag, because
// each failed check only reports and falls through.
XMLElement* XMLElement::Parse(const wxString& tag)
{
    if (tag.StartsWith("</"))
        Complain("XMLElement.parse cannot handle close tags: " + tag);
    if (!tag.StartsWith("<") || !tag.EndsWith(">"))
        Complain("Invalid XML tag (no < or > ) :" + tag);

    // Dropping the leading < turns <run n="5"> into the tokens run and n="5". Quotes do not
    // protect a blank or >, so values must hold these escaped. Two blanks in a row give an empty
    // token, which is reported and still added as a nameless attribute.
    std::vector<wxString> tokens = Split(tag.Mid(1), " >");
    if (tokens.empty() || tokens[0].empty())
        Complain("XML tag without valid name " + tag);
    XMLElement* element = new XMLElement(tokens.empty() ? wxString() : tokens[0]);

    for (size_t i = 1; i < tokens.size(); ++i)
    {
        // Name and quoted value are split at the first "=" only: "=" is not
        // escaped in saved files, so a value such as a file name "run=3.pop"
        // must come back whole.
        int equals = tokens[i].Find('=');
        if (equals == wxNOT_FOUND)
            Complain("Wrong attribute in XML tag :" + tag);
        wxString name = equals == wxNOT_FOUND ? tokens[i] : tokens[i].Left(equals);
        wxString quoted = equals == wxNOT_FOUND ? wxString() : tokens[i].Mid(equals + 1);
        if (!quoted.StartsWith("\""))
            Complain("Wrong attribute value in XML tag (no quotes?) :" + quoted + "/" + tag);
        // The text between the first and the last double quote; empty when
        // there is no closing quote.
        wxString value;
        // For "5" with its quotes, first is 0 and last is 2, so one character is taken from
        // position 1. A lone quote makes both equal and leaves the value empty.
        int first = quoted.Find('"');
        int last = quoted.Find('"', true);
        if (first != wxNOT_FOUND && last > first)
            value = quoted.Mid(first + 1, last - first - 1);
        // No encoding here: the text comes from the file already escaped and would otherwise be
        // escaped twice.
        element->AddAttribute(new XMLAttribute(name, value, false));
    }
    return element;
}
