#ifndef MORAVEL_IRUNVIEW_H
#define MORAVEL_IRUNVIEW_H

// What the evolution driver needs of the view that shows its run: a way to
// ask for a repaint. The window's view implements it; the headless runner
// has no view.
class IRunView
{
public:
    virtual ~IRunView() = default;
    // Asks for one repaint of the view. Safe from any thread; requests made
    // while one is still pending are folded into it.
    virtual void RequestRepaint() = 0;
};

#endif
