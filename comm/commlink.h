#ifndef MORAVEL_COMM_COMMLINK_H
#define MORAVEL_COMM_COMMLINK_H

#include <wx/string.h>

#include "utils/xml/xmlserializable.h"

// The byte and line channel between the program and a robot. Robots never
// touch a device: they talk through the link the settings give them.
// Codes: 0 success, 1 not connected (on every link), others link-specific.
class CommLink : public XMLSerializable
{
public:
    CommLink();
    ~CommLink() override;

    // Settings: the base has none.
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    void SaveChilds(XMLSaver* saver) override;
    wxString GetXMLName() override = 0;
    void SetParentName(const wxString& parentName) override;

    // Opens the channel; 0 on success.
    virtual signed char Connect() = 0;
    // Closes the channel; 0 unless closing itself fails.
    virtual signed char Disconnect() = 0;
    // Writes exactly `length` bytes.
    virtual signed char SendBuffer(const unsigned char* buffer, unsigned short length) = 0;
    // Writes the characters as they are; no terminator is added.
    virtual signed char SendString(const wxString& string) = 0;
    // Waits for exactly `length` bytes or the link's time-out; 0 only when all arrived.
    virtual signed char ReceiveBuffer(unsigned char* buffer, unsigned short length) = 0;
    // Waits for one line and returns it with its "\n" (and any "\r" before it).
    virtual signed char ReceiveString(wxString& string) = 0;
    // Discards what the device still sends and empties both queues.
    virtual signed char Synchronize();
    // Asks the user for the link's options.
    virtual void Configure();

    bool GetConnected() const { return mConnected; }
    int GetID() const { return mID; }
    void SetID(int id) { mID = id; }

protected:
    bool mConnected;
    int mID;
};

#endif
