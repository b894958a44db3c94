#ifndef MORAVEL_NN_SPIKING_REGULATOR_H
#define MORAVEL_NN_SPIKING_REGULATOR_H

class SpikingNN;

// Kinds of activity regulator, by the number settings files use.
enum RegulatorType
{
    REGULATOR_NONE = 1,
    REGULATOR_THRESHOLD = 2
};

// Something that steers the activity of a spiking network while it runs. The
// spiking factory owns at most one and attaches it to every network it
// builds: Init for each new network, then Regulate at the end of every
// control cycle (on the evaluation's thread).
class Regulator
{
public:
    Regulator() = default;
    virtual ~Regulator();
    Regulator(const Regulator&) = delete;
    Regulator& operator=(const Regulator&) = delete;

    virtual RegulatorType GetType() = 0;
    // Nothing to prepare here.
    virtual void Init(SpikingNN* network);
    // Nothing to steer here.
    virtual void Regulate(SpikingNN* network);
};

#endif
