/*
 * Writes the peer address of a socket link as optional XML attributes and reads it back. Saving
 * skips an empty host and a default port, so loading leaves the caller's value alone when an
 * attribute is absent: set the defaults before the call.
 */
#include "comm/hostattributes.h"

#include "comm/webots.h"
#include "utils/statusline.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

void SaveHostAttributes(XMLElement* element, const wxString& host, unsigned short port, unsigned short defaultPort)
{
    if (!host.empty())
        element->AddAttribute(new XMLAttribute("host", host, true));
    if (port != defaultPort)
        element->AddAttribute(new XMLAttribute("port", (int)port));
}

void LoadHostAttributes(XMLElement* element, const wxString& linkName, wxString& host, unsigned short& port)
{
    wxString newHost;
    if (element->ReadString("host", newHost))
    {
        if (newHost.empty() || Webots::IsValidHost(newHost))
            host = newHost;
        else
            StatusLine(linkName + " - Invalid value for attribute host (an IPv4 address or a host name), keeping" +
                       QuotedPath(host.empty() ? wxString("127.0.0.1") : host) + ".");
    }
    long newPort;
    // Read as a long so that the range check sees the real number: 65537 is refused here, while an
    // unsigned short would have wrapped it to 1.
    if (element->ReadLong("port", newPort))
    {
        if (newPort >= 1 && newPort <= 65535)
            port = (unsigned short)newPort;
        else
            StatusLine(wxString::Format("%s - Invalid value %ld for attribute port (1 to 65535), keeping %d.",
                                        linkName, newPort, (int)port));
    }
}
