#ifndef MORAVEL_UTILS_FACTORYENGINE_H
#define MORAVEL_UTILS_FACTORYENGINE_H

#include <cstddef>
#include <vector>

#include <wx/string.h>

// The experiment key; a plain pair of ints without further dependencies.
#include "exp/dualid.h"

// The int whose four bytes, most significant first, are the four ASCII
// characters of `s`: FourCC("Seri") == 1399157353. Registry ids of links,
// robots and experiments are such codes.
constexpr int FourCC(const char (&s)[5])
{
    return (int)(((unsigned)(unsigned char)s[0] << 24) | ((unsigned)(unsigned char)s[1] << 16) |
                 ((unsigned)(unsigned char)s[2] << 8) | (unsigned)(unsigned char)s[3]);
}

// A registry of the classes of one kind (links, robots, experiments): each
// entry has an id, a function creating a new object, the description shown in
// menus and the element name used in settings files. Entries keep their
// registration order, and an entry's index is its position in that order.
//
// Indices come from menus and settings files, so every lookup by index checks
// it: an index past the entries gives no object, an empty description or the
// default id, never a read past the end.
template <class T, class ID>
class FactoryEngine
{
public:
    // Creates a new object; the caller owns it.
    typedef T* (*Creator)();

    struct ItemData
    {
        ID id;
        Creator creator;
        wxString description;
        wxString xmlName;
    };

    virtual ~FactoryEngine() = default;

    // Appends an entry (a repeated id is appended too; lookups find the first).
    void RegisterItem(const ID& id, Creator creator, const wxString& desc, const wxString& xmlName)
    {
        ItemData item;
        item.id = id;
        item.creator = creator;
        item.description = desc;
        item.xmlName = xmlName;
        mEntries.push_back(item);
    }

    unsigned int GetEntryNumber() const { return (unsigned int)mEntries.size(); }

    // The id of entry `index`, or a default-constructed id past the entries.
    ID GetIDByIndex(unsigned int index) const
    {
        return index < mEntries.size() ? mEntries[index].id : ID();
    }

    // The description of entry `index`, or the empty text past the entries.
    wxString GetDescriptionByIndex(unsigned int index) const
    {
        return index < mEntries.size() ? mEntries[index].description : wxString();
    }

    // The XML name of entry `index`, or the empty text past the entries.
    wxString GetXMLNameByIndex(unsigned int index) const
    {
        return index < mEntries.size() ? mEntries[index].xmlName : wxString();
    }

    // A new object of entry `index` (caller owns it), or null past the entries.
    T* CreateItemWithIndex(unsigned int index) const
    {
        if (index >= mEntries.size() || mEntries[index].creator == nullptr)
            return nullptr;
        return mEntries[index].creator();
    }

    // The index of the first entry with `id`; false (index untouched) when none has it.
    bool GetIndexByID(const ID& id, unsigned int& index) const
    {
        for (std::size_t i = 0; i < mEntries.size(); ++i)
            if (mEntries[i].id == id)
            {
                index = (unsigned int)i;
                return true;
            }
        return false;
    }

    // The id of the first entry whose XML name equals `xmlName` exactly;
    // false (id untouched) when there is none.
    bool GetIDByXMLName(const wxString& xmlName, ID& id) const
    {
        for (const ItemData& item : mEntries)
            if (item.xmlName == xmlName)
            {
                id = item.id;
                return true;
            }
        return false;
    }

    // A new object of the first entry with `id` (caller owns it), or null.
    T* CreateItemWithID(const ID& id) const
    {
        unsigned int index = 0;
        if (!GetIndexByID(id, index))
            return nullptr;
        return CreateItemWithIndex(index);
    }

    // The description of the first entry with `id`, or the empty text.
    wxString GetDescriptionByID(const ID& id) const
    {
        unsigned int index = 0;
        if (!GetIndexByID(id, index))
            return wxString();
        return mEntries[index].description;
    }

protected:
    std::vector<ItemData> mEntries;
};

// A registry keyed by DualID (experiment code, robot id), the experiment
// registry. Besides the plain index, each entry has a sub-index: its position
// among the entries of the same robot id, in registration order. That is the
// order of the experiment menu of one robot.
template <class T>
class DualIDFactoryEngine : public FactoryEngine<T, DualID>
{
    typedef FactoryEngine<T, DualID> Base;

public:
    using Base::GetEntryNumber;

    // The number of entries of robot `robotId`.
    unsigned int GetEntryNumber(int robotId) const
    {
        unsigned int count = 0;
        for (const auto& item : this->mEntries)
            if (item.id.mSecond == robotId)
                ++count;
        return count;
    }

    // The index of the entry with sub-index `subIndex` of robot `robotId`;
    // false (index untouched) when the robot has fewer entries.
    bool GetIndexBySubIndex(unsigned int subIndex, int robotId, unsigned int& index) const
    {
        unsigned int seen = 0;
        for (std::size_t i = 0; i < this->mEntries.size(); ++i)
        {
            if (this->mEntries[i].id.mSecond != robotId)
                continue;
            if (seen == subIndex)
            {
                index = (unsigned int)i;
                return true;
            }
            ++seen;
        }
        return false;
    }

    // The sub-index of the first entry with `id`; false (untouched) when none has it.
    bool GetSubIndexByID(const DualID& id, unsigned int& subIndex) const
    {
        unsigned int seen = 0;
        for (const auto& item : this->mEntries)
        {
            if (item.id.mSecond != id.mSecond)
                continue;
            if (item.id == id)
            {
                subIndex = seen;
                return true;
            }
            ++seen;
        }
        return false;
    }

    // The id of sub-index `subIndex` of robot `robotId`, or (0, 0).
    DualID GetIDBySubIndex(unsigned int subIndex, int robotId) const
    {
        unsigned int index = 0;
        if (!GetIndexBySubIndex(subIndex, robotId, index))
            return DualID();
        return this->GetIDByIndex(index);
    }

    // A new object of sub-index `subIndex` of robot `robotId` (caller owns it), or null.
    T* CreateItemWithSubIndex(unsigned int subIndex, int robotId) const
    {
        unsigned int index = 0;
        if (!GetIndexBySubIndex(subIndex, robotId, index))
            return nullptr;
        return this->CreateItemWithIndex(index);
    }

    // The description of sub-index `subIndex` of robot `robotId`, or the empty text.
    wxString GetDescriptionBySubIndex(unsigned int subIndex, int robotId) const
    {
        unsigned int index = 0;
        if (!GetIndexBySubIndex(subIndex, robotId, index))
            return wxString();
        return this->GetDescriptionByIndex(index);
    }
};

#endif
