#ifndef MORAVEL_UTILS_XML_XMLSTACK_H
#define MORAVEL_UTILS_XML_XMLSTACK_H

#include <wx/arrstr.h>
#include <wx/string.h>

// The names of the currently open elements, innermost on top.
class XMLStack
{
public:
    XMLStack();

    void Push(const wxString& name);
    // Removes and returns the top name; empty when the stack is empty.
    wxString Pop();
    // The i-th name from the bottom; empty when there is none.
    wxString Peek(unsigned int i) const;
    unsigned int Size() const;
    bool IsEmpty() const;

private:
    wxArrayString mStringStack;
};

#endif
