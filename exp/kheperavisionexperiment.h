#ifndef MORAVEL_EXP_KHEPERAVISIONEXPERIMENT_H
#define MORAVEL_EXP_KHEPERAVISIONEXPERIMENT_H

#include <vector>

#include "exp/kheperacameraexperiment.h"

// How the vision experiment scores the forward motion of a cycle.
enum KhepVisFitnessType
{
    KHEPVIS_FITNESS_NO_BACK_MOTOR = 0,            // both wheels must turn forward
    KHEPVIS_FITNESS_NO_BACK_MOTION = 1,           // the mean motion must be forward
    KHEPVIS_FITNESS_EXPLICIT = 2,                 // speed, straightness and forward motion
    KHEPVIS_FITNESS_STRAIGHT_MOVE_ONLY_SIMPLE = 3 // forward, and only when straight
};

// Vision-based navigation: a Khepera steered from its one-dimensional
// vision sensor alone. The network sees a row of pixels, either from a
// linear camera (25 pixels, edge-filtered by a Laplace filter) or from the
// extension board's motion detector (32 signed values); it drives the wheels
// with one output per wheel or with a push-pull pair per wheel. The fitness
// rewards forward motion measured by the wheel speeds. Every epoch begins
// with ten cycles of the robot's obstacle-avoidance reflex.
//
// Codes: 0 success; 1 the robot is not a Khepera; 2 the robot delivers fewer
// vision values than the experiment needs pixels; otherwise the robot's.
class KheperaVisionExperiment : public KheperaCameraExperiment
{
public:
    static const wxString ItemDesc;
    static constexpr unsigned short REFLEX_CYCLES = 10;

    KheperaVisionExperiment();
    ~KheperaVisionExperiment() override;

    // Takes the robot as a Khepera, lets it read speeds, distances and
    // vision (and delta positions when already enabled), creates the pixel
    // selection and the filter. Fails with a status line when the robot
    // delivers fewer vision values than there are pixels.
    signed char InitRobot() override;
    // Cycle 0: virtual wall off, then a reflex step; cycles 1 ... 9: a reflex
    // step (result 1); from cycle 10: virtual wall on, result 0.
    signed char InitEpoch(unsigned short cycle) override;
    // Every step-th vision byte (step = vision values / pixels): motion
    // values as signed bytes / 128, camera pixels through the filter.
    signed char SetNNInput() override;
    float ComputeFitness() override;
    // Output scheme, sensor type, motor scale and fitness type.
    void Configure() override;
    // The selected and the preprocessed pixels as grey squares and, with
    // delta positions, the odometry track. Nothing before InitRobot.
    void PaintExperiment(wxDC& dc, wxPoint& position, wxSize& size) override;

    // Values the dialogs would refuse keep the current setting, with a
    // status line naming the attribute.
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    wxString GetShortXMLName() override;
    wxString GetDesc() const override;

    KhepVisFitnessType GetFitnessType() const { return mFitnessType; }
    // False, and the type unchanged, for a value that is no fitness type.
    bool SetFitnessType(int fitnessType);
    // The filter's output for the pixels selected in the last SetNNInput;
    // empty before InitRobot.
    std::vector<float> GetVisionInput() const;

    static wxString GetStaticXMLType() { return "experiment-kheperavision"; }

    // The fitness of a cycle with normalised wheel speeds vl and vr.
    static float Fitness(KhepVisFitnessType type, float vl, float vr);

protected:
    void Unprepare() override;

private:
    KhepVisFitnessType mFitnessType;
    // The filter's output for the last selection (owned by the filter).
    const float* mVisionInput;
};

#endif
