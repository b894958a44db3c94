#ifndef MORAVEL_EXP_KHEPERAOBSTACLEAVOIDEXPERIMENT_H
#define MORAVEL_EXP_KHEPERAOBSTACLEAVOIDEXPERIMENT_H

#include "exp/kheperacameraexperiment.h"

// Vision-based avoidance of a moving obstacle: a Khepera must cross the
// arena to a black floor zone by sight alone, without touching a moving
// obstacle (another robot) or a wall. The network sees the camera's pixels
// inverted (dark pixels near 1) and drives the wheels as in vision
// navigation. The fitness follows the epoch's progress: from the cycle the
// floor sensor first sees black every cycle earns 1; a front collision
// before that ends all scoring for the epoch.
//
// Each epoch starts with the robot put back at its start position. Only the
// simulator link carries that request: over any other link the two bytes
// would reach a real robot's board as a packet, so there the robot starts
// the epoch where the last one left it.
//
// Codes: 0 success; 1 the robot is not a Khepera; 2 the robot delivers fewer
// vision values than the experiment needs pixels; otherwise the robot's.
class KheperaObstacleAvoidExperiment : public KheperaCameraExperiment
{
public:
    static const wxString ItemDesc;
    // Floor readings from this on are the black goal zone.
    static constexpr unsigned char FLOOR_BLACK = 100;

    // Progress of an epoch (mStatus).
    enum Status
    {
        STATUS_PREPARED = 0, // position reset, not yet driving
        STATUS_STARTING = 1, // the first driven cycle is still to be scored
        STATUS_DRIVING = 2,  // driving, neither goal nor collision yet
        STATUS_COLLIDED = 3, // hit the obstacle or a wall: no more score
        STATUS_ON_BLACK = 4  // reached the goal: 1 every cycle
    };

    KheperaObstacleAvoidExperiment();
    ~KheperaObstacleAvoidExperiment() override;

    // Takes the robot as a Khepera; it reads speeds, distances, vision and
    // the floor (and delta positions when already enabled). Fails with a
    // status line when the robot delivers fewer vision values than pixels.
    signed char InitRobot() override;
    // Cycle 0: reads the floor, puts the robot back at its start (simulator
    // link only), result 1. Cycle 1: virtual wall on, result 0.
    signed char InitEpoch(unsigned short cycle) override;
    // Input i = 1 - (vision byte i x step) / 255, step = vision values / pixels.
    signed char SetNNInput() override;
    // The status machine on this cycle's floor and proximity readings.
    float ComputeFitness() override;
    // Output scheme, sensor type and motor scale.
    void Configure() override;
    // The selected pixels, the inputs and, with delta positions, the
    // odometry track. Nothing before InitRobot.
    void PaintExperiment(wxDC& dc, wxPoint& position, wxSize& size) override;

    // A motor scale outside 1 ... 128 keeps the current one, with a status line.
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    wxString GetShortXMLName() override;
    wxString GetDesc() const override;

    unsigned char GetStatus() const { return mStatus; }

    static wxString GetStaticXMLType() { return "experiment-kheperaobstacleavoid"; }

private:
    // Whether the robot's link is the simulator's, where EE EE means a reset.
    bool OnSimulatorLink() const;

    unsigned char mFloorInput;
    unsigned char mStatus;
};

#endif
