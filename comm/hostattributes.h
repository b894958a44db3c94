#ifndef MORAVEL_COMM_HOSTATTRIBUTES_H
#define MORAVEL_COMM_HOSTATTRIBUTES_H

#include <wx/string.h>

class XMLElement;

// The optional "host" and "port" attributes of a link that reaches its peer
// over a network socket (Webots, TCP/IP). An empty host means this machine's
// loopback interface; the port is left out when it is the link's default.
void SaveHostAttributes(XMLElement* element, const wxString& host, unsigned short port, unsigned short defaultPort);
// Reads the attributes present; a refused value keeps the current one and is
// reported with the link's name in front ("Webots - Invalid value ...").
void LoadHostAttributes(XMLElement* element, const wxString& linkName, wxString& host, unsigned short& port);

#endif
