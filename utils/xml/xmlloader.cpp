/*
 * Reads a settings file as a sequence of open tags and hands each to the object that expects it.
 * One parsed element waits in mNextElement; Load compares its name with the object's, pulls it and
 * lets the object's own Load call back for its children. A mismatch leaves the element waiting, so
 * a later Load can still take it.
 */
#include "utils/xml/xmlloader.h"

#include "utils/statusline.h"
#include "utils/xml/xmlelement.h"
#include "utils/xml/xmlfilereader.h"
#include "utils/xml/xmlserializable.h"
#include "utils/xml/xmlstack.h"
#include "utils/xml/xmlutils.h"

XMLLoader::XMLLoader(const wxString& path)
    : mReader(new XMLFileReader(path)), mNextElement(nullptr), mStack(new XMLStack())
{
    if (!mReader->Ok())
        StatusLine("XMLLoader - Couldn't open file" + QuotedPath(path) + " for reading.");
    LookAhead();
}

XMLLoader::~XMLLoader()
{
    delete mNextElement;
    delete mStack;
    delete mReader;
}

bool XMLLoader::Ok() const
{
    return mReader->Ok();
}

void XMLLoader::LookAhead()
{
    // IsDataLeft returns true once the reader is exhausted, hence the negation.
    while (!mNextElement && !mReader->IsDataLeft())
    {
        wxString tag = mReader->ReadNextTag();
        StatusLine(tag);
        if (tag.empty())
            break;
        if (tag.StartsWith("</"))
            mStack->Pop(); // not compared with the tag; a stray close tag pops nothing
        else
            mNextElement = XMLElement::Parse(tag);
    }
}

XMLElement* XMLLoader::PullNextElement()
{
    XMLElement* element = mNextElement;
    // Cleared before LookAhead, which reads only while this is null. The push must also come
    // first, since LookAhead may already meet this element's close tag and pop it.
    mNextElement = nullptr;
    if (element)
        mStack->Push(element->GetName());
    LookAhead();
    return element;
}

bool XMLLoader::Load(XMLSerializable* parent, XMLSerializable* object)
{
    if (!object)
        return false;
    wxString name = XMLUtils::GetLastName(object);
    XMLElement* element = GetNextElement(parent, name);
    if (!element)
    {
        wxString found = mNextElement ? "<" + mNextElement->GetName() + ">" : wxString("no element");
        StatusLine("XMLLoader - Expected <" + name + "> but found " + found + ", keeping the current settings.");
        return false;
    }
    object->Load(element, this);
    delete element;
    return true;
}

wxString XMLLoader::GetNextElementName() const
{
    return mNextElement ? mNextElement->GetName() : wxString();
}

XMLElement* XMLLoader::GetNextElement(XMLSerializable* /*parent*/, const wxString& name)
{
    if (name.empty() || !mNextElement || mNextElement->GetName() != name)
        return nullptr;
    return PullNextElement();
}
