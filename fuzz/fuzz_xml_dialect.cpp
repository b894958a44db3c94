// The settings-file dialect below the objects: the buffered reader, the tag
// parser, the attribute getters and the escape table.
#include <memory>
#include <string>

#include "support/fuzzsupport.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"
#include "utils/xml/xmlloader.h"
#include "utils/xml/xmlutils.h"

namespace
{
void ReadEveryAttribute(XMLElement* element)
{
    for (size_t i = 0; i < element->GetAttributesArray().size(); ++i)
    {
        XMLAttribute* attribute = element->GetAttributesArray()[i];
        const wxString value = attribute->GetValue();
        (void)attribute->GetName();
        (void)attribute->GetIntValue();
        (void)attribute->GetLongValue();
        (void)attribute->GetDoubleValue();
        (void)attribute->GetFloatValue();
        (void)attribute->GetByteValue();
        (void)attribute->GetBoolValue();
        (void)attribute->ToString();
        // Escaping a value and reading it back gives the value.
        if (XMLUtils::FromXMLString(XMLUtils::ToXMLString(value)) != value)
            fuzzsupport::Fail("a value does not survive the escape table");
    }
    (void)element->GetOpenTag();
    (void)element->GetCloseTag();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Init();
    const wxString path = fuzzsupport::WriteScratch(data, size);
    XMLLoader loader(path);
    // Every element the look-ahead finds, nested or not, in file order.
    for (int pulled = 0; pulled < 10000; ++pulled)
    {
        const wxString name = loader.GetNextElementName();
        if (name.empty())
            break;
        std::unique_ptr<XMLElement> element(loader.GetNextElement(nullptr, name));
        if (!element)
            break;
        ReadEveryAttribute(element.get());
    }
    // The tag parser on the raw text as well.
    const wxString text = wxString::From8BitData((const char*)data, size);
    std::unique_ptr<XMLElement> element(XMLElement::Parse(text));
    if (element)
        ReadEveryAttribute(element.get());
    return 0;
}
