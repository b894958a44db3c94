#ifndef MORAVEL_UTILS_EVOLUTIONPAUSE_H
#define MORAVEL_UTILS_EVOLUTIONPAUSE_H

// A part below the application layer may ask for the running evolution to
// pause (the airship does when its battery readings keep failing), and only
// an evolution: a population or individual test and manual control go on.
// The evaluation of an evolution's generations marks its thread with an
// EvolutionScope; a request from a thread so marked posts the main window's
// Evolution > Pause command, which the window handles like the user's choice.

// The main window's Evolution > Pause command.
constexpr int EVOLUTION_PAUSE_COMMAND = 1015;

// Marks the calling thread as evaluating an evolution run while it exists.
// Scopes nest.
class EvolutionScope
{
public:
    EvolutionScope();
    ~EvolutionScope();
    EvolutionScope(const EvolutionScope&) = delete;
    EvolutionScope& operator=(const EvolutionScope&) = delete;
};

// True while the calling thread is inside an EvolutionScope.
bool iEvolutionRunsOnThisThread();

// On a thread that evaluates an evolution, in a program with windows: posts
// EVOLUTION_PAUSE_COMMAND to the main window and returns true. Anywhere else
// nothing is posted and the result is false.
bool iRequestEvolutionPause();

#endif
