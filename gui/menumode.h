#ifndef MORAVEL_MENUMODE_H
#define MORAVEL_MENUMODE_H

// What the main window is doing, and so which menus the user may use.
// Evolution, manual control and the server exclude each other through it;
// MENU_MODE_WAIT is held while a worker is being stopped or the window closes.
enum MenuMode
{
    MENU_MODE_NORMAL = 0,
    MENU_MODE_EVOLUTION = 1,
    MENU_MODE_MANUAL = 2,
    MENU_MODE_SERVER = 3,
    MENU_MODE_WAIT = 4
};

#endif
