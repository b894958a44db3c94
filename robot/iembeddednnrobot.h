#ifndef MORAVEL_ROBOT_IEMBEDDEDNNROBOT_H
#define MORAVEL_ROBOT_IEMBEDDEDNNROBOT_H

// A robot that runs an evolved network on its own microcontroller board.
// A concrete robot derives from it in addition to Robot. Both operations
// return 0 on success and a robot code otherwise.
class IEmbeddedNNRobot
{
public:
    virtual ~IEmbeddedNNRobot() = default;

    // Sends the byte image of an embedded network to the board.
    virtual signed char SetEmbeddedGenome(unsigned char* genomeBuffer, unsigned short genomeBufferSize) = 0;
    // Lets the board run the network for `numCycles` cycles of `cycleTime`
    // milliseconds, waits for its end-of-epoch report and stores the fitness
    // and the number of cycles it actually ran.
    virtual signed char StartEmbeddedEpoch(unsigned short numCycles, unsigned short cycleTime) = 0;

    // What the board reported at the end of the last embedded epoch.
    unsigned short GetEmbeddedFitness() const { return mEmbeddedFitness; }
    unsigned short GetActualEmbeddedNumCycles() const { return mActualEmbeddedNumCycles; }

protected:
    unsigned short mEmbeddedFitness = 0;
    unsigned short mActualEmbeddedNumCycles = 0;
};

#endif
