/*
 * Two serializable settings objects exercise the saver and the loader with a small tree. SaveSelf
 * turns an object's own fields into attributes and SaveChilds passes its children to the saver;
 * Load reads the attributes back, then asks the loader for the same children in the same order. An
 * attribute that cannot be read is reported and loading goes on with the next one.
 */
#ifndef MORAVEL_TESTS_UTILS_XML_XMLTESTOBJECTS_H
#define MORAVEL_TESTS_UTILS_XML_XMLTESTOBJECTS_H

#include <cmath>
#include <memory>

#include <wx/string.h>

#include "utils/statusline.h"
#include "utils/xml/xmlelement.h"
#include "utils/xml/xmlloader.h"
#include "utils/xml/xmlsaver.h"
#include "utils/xml/xmlserializable.h"

// A settings class with one setting of every kind the settings classes use.
// Its Load refuses what its dialog would refuse (a count outside 0...100, a
// gain that is not finite), the way every settings class treats loaded values.
class TestLeaf : public XMLSerializable
{
public:
    static wxString GetStaticXMLType() { return "test-leaf"; }

    void Load(XMLElement* element, XMLLoader*) override
    {
        // Without an element nothing is read or reported, and all fields keep their values.
        if (!element)
            return;
        // Reading into a local keeps a refused number out of mCount: with mCount at 7, a stored
        // 101 is read, reported and dropped, and 7 stays.
        int count = mCount;
        if (!element->ReadInt("count", count))
            XMLElement::ReportMissing(element, "count");
        else if (count < 0 || count > 100)
            StatusLine("TestLeaf - count out of range, keeping the current value.");
        else
            mCount = count;
        if (!element->ReadLong("seed", mSeed))
            XMLElement::ReportMissing(element, "seed");
        if (!element->ReadUShort("port", mPort))
            XMLElement::ReportMissing(element, "port");
        if (!element->ReadBool("flag", mFlag))
            XMLElement::ReportMissing(element, "flag");
        if (!element->ReadByte("level", mLevel))
            XMLElement::ReportMissing(element, "level");
        // Gain takes the same detour through a local, so neither an infinity nor a NaN reaches
        // mGain.
        float gain = mGain;
        if (!element->ReadFloat("gain", gain))
            XMLElement::ReportMissing(element, "gain");
        else if (!std::isfinite(gain))
            StatusLine("TestLeaf - gain not finite, keeping the current value.");
        else
            mGain = gain;
        if (!element->ReadDouble("rate", mRate))
            XMLElement::ReportMissing(element, "rate");
        if (!element->ReadString("label", mLabel))
            XMLElement::ReportMissing(element, "label");
    }

    XMLElement* SaveSelf() override
    {
        XMLElement* element = new XMLElement(GetXMLName());
        element->AddAttribute(new XMLAttribute("count", mCount));
        element->AddAttribute(new XMLAttribute("seed", mSeed));
        element->AddAttribute(new XMLAttribute("port", (int)mPort));
        // The cast hands the flag over as the int 1 or 0 instead of a bool.
        element->AddAttribute(new XMLAttribute("flag", (int)mFlag));
        element->AddAttribute(new XMLAttribute("level", mLevel));
        element->AddAttribute(new XMLAttribute("gain", mGain));
        element->AddAttribute(new XMLAttribute("rate", mRate));
        element->AddAttribute(new XMLAttribute("label", mLabel, true));
        return element;
    }

    void SaveChilds(XMLSaver*) override {}
    wxString GetXMLName() override { return GetStaticXMLType(); }
    void SetParentName(const wxString&) override {}

    // The starting values already satisfy the checks in Load, so a fresh leaf whose count or gain
    // is refused still holds a valid one.
    int mCount = 7;
    long mSeed = 12345;
    unsigned short mPort = 80;
    bool mFlag = true;
    unsigned char mLevel = 3;
    float mGain = 0.5f;
    double mRate = 0.25;
    wxString mLabel = "a b";
};

// A settings class with children: a leaf and, optionally, an inner node.
class TestNode : public XMLSerializable
{
public:
    static wxString GetStaticXMLType() { return "test-node"; }

    explicit TestNode(int mode, bool withInner = false) : mMode(mode)
    {
        // The inner node is built without the second argument, so nesting stops after one level.
        // TestNode(2, true) gets mode 2 and an inner node with mode 5.
        if (withInner)
            mInner.reset(new TestNode(mode + 3));
    }

    void Load(XMLElement* element, XMLLoader* loader) override
    {
        if (!element)
            return;
        if (!element->ReadInt("mode", mMode))
            XMLElement::ReportMissing(element, "mode");
        // The leaf comes before the inner node because SaveChilds writes them in that order;
        // change both together. Load never creates mInner, so the constructor must have done so
        // for an inner node to be loaded.
        loader->Load(this, &mLeaf);
        if (mInner)
            loader->Load(this, mInner.get());
    }

    XMLElement* SaveSelf() override
    {
        XMLElement* element = new XMLElement(GetXMLName());
        element->AddAttribute(new XMLAttribute("mode", mMode));
        return element;
    }

    void SaveChilds(XMLSaver* saver) override
    {
        saver->SaveObject(&mLeaf);
        if (mInner)
            saver->SaveObject(mInner.get());
    }

    wxString GetXMLName() override { return GetStaticXMLType(); }
    void SetParentName(const wxString&) override {}

    int mMode;
    TestLeaf mLeaf;
    // Owned here and null unless requested at construction; the loader and saver get only the raw
    // pointer.
    std::unique_ptr<TestNode> mInner;
};

#endif
