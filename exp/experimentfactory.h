#ifndef MORAVEL_EXP_EXPERIMENTFACTORY_H
#define MORAVEL_EXP_EXPERIMENTFACTORY_H

#include <wx/string.h>

#include "exp/dualid.h"
#include "exp/experiment.h"
#include "utils/factoryengine.h"

// Experiment codes, the first member of an experiment's DualID (the second
// is the id of the robot it belongs to, see robot/robotfactory.h).
constexpr int EXPERIMENT_ID_KHEPERA = FourCC("KhEx");
constexpr int EXPERIMENT_ID_KHEPERAVISION = FourCC("KVEx");
constexpr int EXPERIMENT_ID_KHEPERAVISIONHEBB = FourCC("KVHE");
constexpr int EXPERIMENT_ID_KHEPERAVISIONPIC = FourCC("KVPE");
constexpr int EXPERIMENT_ID_KHEPERAEGOMOTION = FourCC("KEgE");
constexpr int EXPERIMENT_ID_KHEPERAOBSTACLEAVOID = FourCC("KOAE");
constexpr int EXPERIMENT_ID_SKYLA2 = FourCC("Sky2");
constexpr int EXPERIMENT_ID_GLIDRA = FourCC("GlEx");
constexpr int EXPERIMENT_ID_MIRABEL = FourCC("MiEx");
constexpr int EXPERIMENT_ID_TIMESERIES = FourCC("TmSe");
constexpr int EXPERIMENT_ID_DUMMY = FourCC("DuEx");
constexpr int EXPERIMENT_ID_KOALA = FourCC("KoEx");

// The registry of experiment classes (filled by Register::RegisterExperiments),
// keyed by (experiment code, robot id). Every experiment it creates carries
// its registered DualID; the caller owns it. Experiments are addressed per
// robot by their sub-index: the position among that robot's experiments in
// registration order, which is the order of the experiment menu.
class ExperimentFactory
{
public:
    typedef DualIDFactoryEngine<Experiment> Engine;

    // A new experiment of (code, robotId), or null when it is not registered.
    static Experiment* Create(int code, int robotId);
    // A new experiment of sub-index `subIndex` of robot `robotId`, or null.
    static Experiment* CreateByIndex(unsigned int subIndex, int robotId);
    // A new experiment whose XML type is `xmlName`, or null when none is. The
    // robot id takes no part in the search: the experiment carries the robot
    // id it was registered with, which the caller may compare.
    static Experiment* Create(const wxString& xmlName, int robotId);
    static Experiment* Create(const char* xmlName, int robotId) { return Create(wxString(xmlName), robotId); }

    // The sub-index of `id`; 0 when it is not registered.
    static unsigned int GetIndexByID(const DualID& id);
    // The DualID of sub-index `subIndex` of robot `robotId`; (0, 0) when none.
    static DualID GetIDByIndex(unsigned int subIndex, int robotId);
    // The number of experiments of robot `robotId`.
    static unsigned int GetNumTypes(int robotId);
    // The description of sub-index `subIndex` of robot `robotId`; empty when none.
    static wxString GetIndexedDesc(unsigned int subIndex, int robotId);
    // The description of (code, robotId); empty when it is not registered.
    static wxString GetDesc(int code, int robotId);

    static Engine mEngine;
};

#endif
