#ifndef MORAVEL_EXP_IEVOLUTIONSETTINGS_H
#define MORAVEL_EXP_IEVOLUTIONSETTINGS_H

// The evolution parameters an experiment may set to suit its data (the
// time-series experiment fixes cycle time, lifetime and epochs by its data
// set). The evolution driver implements it and announces itself while it
// exists, so experiments never include the driver's header.
class IEvolutionSettings
{
public:
    virtual ~IEvolutionSettings() = default;
    virtual void SetCycleTime(unsigned int ms) = 0;
    virtual void SetLifetime(unsigned int seconds) = 0;
    virtual void SetNumEpochs(unsigned short epochs) = 0;
    // 0 normal, 1 simulation, 2 embedded network.
    virtual void SetEvoModeValue(int mode) = 0;
    virtual void SetNumGenerations(unsigned short generations) = 0;

    // The one evolution driver while it exists, else null. Called on the GUI thread.
    static IEvolutionSettings* GetCurrent();
    static void SetCurrent(IEvolutionSettings* settings);
};

#endif
