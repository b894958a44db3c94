/*
 * Turns a tree of objects into nested tags by recursion: SaveObject writes an open tag, lets the
 * object save its children through this same saver, then writes the close tag. The name stack
 * supplies the depth for indentation. The first failure clears mOk, which is never set again, so
 * later saves return at once and Close gives false.
 */
#include "utils/xml/xmlsaver.h"

#include "utils/statusline.h"
#include "utils/xml/xmlelement.h"
#include "utils/xml/xmlfilewriter.h"
#include "utils/xml/xmlserializable.h"
#include "utils/xml/xmlstack.h"
#include "utils/xml/xmlutils.h"

XMLSaver::XMLSaver(const wxString& path)
    : mPath(path), mWriter(new XMLFileWriter(path)), mStack(new XMLStack()), mOk(true)
{
    if (!mWriter->Ok())
    {
        StatusLine("XMLSaver - Couldn't create file" + QuotedPath(path) + " for writing: " + mWriter->GetErrorText() +
                   ".");
        mOk = false;
    }
}

XMLSaver::~XMLSaver()
{
    if (mWriter)
        Close();
    delete mStack;
}

bool XMLSaver::Ok() const
{
    return mOk;
}

void XMLSaver::SaveObject(XMLSerializable* object)
{
    if (!object || !mWriter || !mOk)
        return;
    wxString name = XMLUtils::GetLastName(object);
    if (!mQuiet)
        StatusLine(name);
    mStack->Push(name);
    XMLElement* element = object->SaveSelf();
    if (!element)
    {
        StatusLine("XMLSaver - <" + name + "> gave no element, not saved.");
        mStack->Pop();
        return;
    }
    // Read after the push, so a top-level object gets 1 and its child 2; the close tag reuses the
    // value.
    unsigned int indent = mStack->Size();
    if (!mWriter->WriteOpenTag(element, indent))
        ReportWriteFailure();
    object->SaveChilds(this);
    if (mOk && !mWriter->WriteCloseTag(element, indent))
        ReportWriteFailure();
    mStack->Pop();
    delete element;
    if (!mQuiet)
        StatusLine("done");
}

bool XMLSaver::Close()
{
    if (!mWriter)
        return false;
    const bool closed = mWriter->Close();
    // Has to come before the delete, since the report asks the writer for its error text.
    if (!closed && mOk)
        ReportWriteFailure();
    delete mWriter;
    mWriter = nullptr;
    return closed && mOk;
}

void XMLSaver::ReportWriteFailure()
{
    if (!mOk)
        return;
    mOk = false;
    StatusLineErr("XMLSaver - Couldn't write file" + QuotedPath(mPath) + ": " + mWriter->GetErrorText() + ".", 1);
}
