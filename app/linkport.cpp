/*
 * Applies a port given as text to a link, by the link's concrete type: a serial link takes the
 * text whole, a simulator link takes a port number with an optional host before it.
 */
#include "app/linkport.h"

#include "comm/serialport.h"
#include "comm/webots.h"
#include "utils/filenames.h"
#include "utils/statusline.h"

namespace
{
bool SetSimulatorPort(Webots* link, const wxString& value, wxString& error)
{
    wxString host;
    wxString port = value;
    // The search runs from the end, so "a:b:80" splits into "a:b" and "80".
    const int colon = value.Find(':', true);
    if (colon != wxNOT_FOUND)
    {
        host = value.Left(colon);
        port = value.Mid(colon + 1);
        if (!Webots::IsValidHost(host))
        {
            error = "\"" + host + "\" is not a host name or IPv4 address";
            return false;
        }
    }
    unsigned long number = 0;
    if (port.empty() || !port.IsNumber() || !port.ToULong(&number) || number < 1 || number > 65535)
    {
        error = "\"" + port + "\" is not a TCP port from 1 to 65535";
        return false;
    }
    // The host is set only once the port has passed too, so a refused value changes nothing;
    // without a colon the link keeps its host.
    if (colon != wxNOT_FOUND)
        link->SetHost(host);
    link->SetPort((unsigned short)number);
    return true;
}
} // namespace

bool SetLinkPort(CommLink* link, const wxString& value, wxString& error)
{
    if (value.empty() || FindControlCharacter(value) != wxString::npos)
    {
        error = "the port" + QuotedPath(ShowControlCharacters(value)) + " is empty or holds a control character";
        return false;
    }
    if (SerialPort* serial = dynamic_cast<SerialPort*>(link))
    {
        serial->SetCommPort(value);
        return true;
    }
    if (Webots* simulator = dynamic_cast<Webots*>(link))
        return SetSimulatorPort(simulator, value, error);
    // A null link also gets here, since dynamic_cast of null gives null.
    error = link ? "the settings' link has no port to change" : "the settings name no link";
    return false;
}
