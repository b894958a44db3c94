#ifndef MORAVEL_REGISTER_H
#define MORAVEL_REGISTER_H

// Fills the registries of links, robots and experiments. The registration
// order fixes the menu order and the defaults (index 0), so each table lists
// every class of the system in its place; classes that are not part of the
// program yet are kept in the table as comments and drop into place when
// they arrive.
//
// Every function may be called more than once: an entry that is already
// registered is not registered again (the window and the tests both call
// RegisterAll).
class Register
{
public:
    // RegisterCommLinks, then RegisterRobots, then RegisterExperiments.
    static void RegisterAll();
    static void RegisterCommLinks();
    static void RegisterRobots();
    static void RegisterExperiments();
};

#endif
