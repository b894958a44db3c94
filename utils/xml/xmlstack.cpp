/*
 * Keeps the names in a string array whose end is the top, while Peek counts from the start: after
 * pushing a and b, Peek(0) gives a.
 */
#include "utils/xml/xmlstack.h"

XMLStack::XMLStack()
{
    // Reserves room only; the stack still starts empty.
    mStringStack.Alloc(20);
}

void XMLStack::Push(const wxString& name)
{
    mStringStack.Add(name);
}

wxString XMLStack::Pop()
{
    if (mStringStack.IsEmpty())
        return wxString();
    wxString top = mStringStack.Last();
    mStringStack.RemoveAt(mStringStack.GetCount() - 1);
    return top;
}

wxString XMLStack::Peek(unsigned int i) const
{
    if (i >= mStringStack.GetCount())
        return wxString();
    return mStringStack[i];
}

unsigned int XMLStack::Size() const
{
    return (unsigned int)mStringStack.GetCount();
}

bool XMLStack::IsEmpty() const
{
    return mStringStack.IsEmpty();
}
