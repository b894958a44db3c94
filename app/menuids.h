#ifndef MORAVEL_MENUIDS_H
#define MORAVEL_MENUIDS_H

// Command identifiers of the main window. Menu items and the events that
// worker threads post to the window share one number space; every one of them
// arrives as a wxEVT_MENU command event. The numbers are fixed: other parts of
// the program post some of them, and settings of the Options submenus are
// derived from them (item id = first id of the range + index).
enum CommandId
{
    ID_LOG_WINDOW = 1000,        // window id of the status log control
    ID_STATUS_LINE = 1001,       // posted by StatusLine()
    ID_STATUS_LINE_ERR = 1002,   // posted by StatusLineErr()
    ID_UPDATE_VIEW = 1004,       // posted to a view: repaint
    ID_MANUAL_STOPPED = 1005,    // posted by the manual-control thread when it ends
    ID_EVOLUTION_STOPPED = 1006, // posted by the evolution thread when a job ends

    // File
    ID_MENU_FILE_NEW_POP = 1007,
    ID_MENU_FILE_LOAD_POP = 1008,
    ID_MENU_FILE_OUTPUT_DIR = 1009,
    ID_MENU_FILE_LOAD_SETTINGS = 1010,
    ID_MENU_FILE_SAVE_SETTINGS = 1011,
    ID_MENU_FILE_LOAD_BATCH = 1012,
    ID_MENU_FILE_EXIT = 1013,

    // Evolution
    ID_MENU_EVOLUTION_RUN = 1014,
    ID_MENU_EVOLUTION_PAUSE = 1015, // also posted by the airship robot to pause a run
    ID_MENU_EVOLUTION_STOP = 1016,
    ID_MENU_EVOLUTION_STOP_BATCH = 1017,
    ID_MENU_EVOLUTION_TEST_POP = 1018,
    ID_MENU_EVOLUTION_TEST_IND = 1019,
    ID_MENU_EVOLUTION_SETTINGS = 1020,
    // Continues a stopped run from the files in its folder.
    ID_MENU_EVOLUTION_RESUME_RUN = 1040,

    // Control
    ID_MENU_CONTROL_MANUAL = 1021, // submenu
    ID_MENU_CONTROL_MANUAL_START = 1022,
    ID_MENU_CONTROL_MANUAL_STOP = 1023,
    ID_MENU_CONTROL_SERVER = 1024, // submenu
    ID_MENU_CONTROL_SERVER_START = 1025,
    ID_MENU_CONTROL_SERVER_STOP = 1026,

    // Observe
    ID_MENU_OBSERVE_VIEW = 1027,
    ID_MENU_OBSERVE_SENSOR = 1028,
    ID_MENU_OBSERVE_EXPERIMENT = 1029,
    ID_MENU_OBSERVE_CLEAR_LOG = 1030,
    ID_MENU_OBSERVE_SAVE_LOG_AS = 1031,
    ID_MENU_OBSERVE_DETAILED_LOG = 1032, // check item: the detail lines of the evaluations
    ID_MENU_OPTIONS_SERVER_OTHER_HOSTS = 1033, // check item of Options > Server: let other hosts connect

    // Options: each submenu id is followed by the range of its items.
    ID_MENU_OPTIONS_ROBOT = 2500, // submenu; robot item = 2501 + robot index
    ID_MENU_OPTIONS_ROBOT_FIRST = 2501,
    ID_MENU_OPTIONS_ROBOT_LAST = 2599,
    ID_MENU_OPTIONS_COMMLINK = 2600, // submenu; link item = 2601 + link index
    ID_MENU_OPTIONS_COMMLINK_FIRST = 2601,
    ID_MENU_OPTIONS_COMMLINK_LAST = 2699,
    ID_MENU_OPTIONS_EXPERIMENT = 2700, // submenu; experiment item = 2701 + index within the robot
    ID_MENU_OPTIONS_EXPERIMENT_FIRST = 2701,
    ID_MENU_OPTIONS_EXPERIMENT_LAST = 2799,
    ID_MENU_OPTIONS_NN = 2800, // submenu; network item = 2800 + network type
    ID_MENU_OPTIONS_NN_FIRST = 2801,
    ID_MENU_OPTIONS_NN_PERCEPTRON = 2801,
    ID_MENU_OPTIONS_NN_SIGMOID = 2802,
    ID_MENU_OPTIONS_NN_SPIKING = 2803,
    ID_MENU_OPTIONS_NN_PIC = 2804,
    ID_MENU_OPTIONS_NN_PIC_SIGM = 2805,
    ID_MENU_OPTIONS_NN_LAST = 2898,
    ID_MENU_OPTIONS_ENCODING = 2899,
    ID_MENU_OPTIONS_SERVER = 2900, // submenu; server item = 2900 + server mode
    ID_MENU_OPTIONS_SERVER_FIRST = 2901,
    ID_MENU_OPTIONS_SERVER_CONTROL = 2901,
    ID_MENU_OPTIONS_SERVER_EVOLUTION = 2902,
    ID_MENU_OPTIONS_SERVER_LAST = 3999,

    // Help
    ID_MENU_HELP_HELP = 4000,
    ID_MENU_HELP_ABOUT = 4001
};

// Positions of the top-level menus in the menu bar.
enum MenuPosition
{
    MENU_POS_FILE = 0,
    MENU_POS_EVOLUTION,
    MENU_POS_CONTROL,
    MENU_POS_OBSERVE,
    MENU_POS_OPTIONS,
    MENU_POS_HELP,
    MENU_POS_COUNT
};

#endif
