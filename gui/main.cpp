// Entry point of the Moravel workbench: wxWidgets' main creates the
// application object Main (main.h), whose OnInit opens the main window.
#include "gui/main.h"

wxIMPLEMENT_APP(Main);
