#include "utils/xml/xmlutils.h"

#include "utils/xml/xmlserializable.h"

namespace
{
const char* const NULL_ENTITY = "&null;";

struct Escape
{
    const char* character;
    const char* entity;
};

// Encoding order: the ampersand comes first so that the ampersands of the
// entities inserted afterwards are left alone.
const Escape ENCODE_ORDER[] = {
    {"&", "&amp;"}, {" ", "&#32;"}, {"\"", "&quot;"}, {"<", "&lt;"}, {">", "&gt;"}, {"/", "&#47;"},
};

// Decoding order: the ampersand comes last, so that "&amp;lt;" becomes "&lt;"
// and not "<".
const Escape DECODE_ORDER[] = {
    {"/", "&#47;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}, {" ", "&#32;"}, {"&", "&amp;"},
};
}

wxString XMLUtils::ToXMLString(const wxString& text)
{
    if (text.empty())
        return NULL_ENTITY;
    wxString result = text;
    for (const Escape& e : ENCODE_ORDER)
        result.Replace(e.character, e.entity);
    return result;
}

wxString XMLUtils::FromXMLString(const wxString& text)
{
    if (text.StartsWith(NULL_ENTITY))
        return wxString();
    wxString result = text;
    for (const Escape& e : DECODE_ORDER)
        result.Replace(e.entity, e.character);
    return result;
}

wxString XMLUtils::GetLastName(const wxString& name)
{
    return name.AfterLast('.');
}

wxString XMLUtils::GetLastName(XMLSerializable* object)
{
    if (!object)
        return wxString();
    return GetLastName(object->GetXMLName());
}

wxString XMLUtils::GetParentName(const wxString& name)
{
    int dot = name.Find('.', true);
    if (dot == wxNOT_FOUND)
        return wxString();
    return name.Left(dot);
}
