/*
 * Fills the static registries of links, robots and experiments, from which objects are later
 * created by id, by index or by XML name. Each entry joins an id to a creating function, a
 * description and an XML name, and no link, robot or experiment is built while registering. The
 * order of the calls decides the indices, and ModelSettings starts with index 0 of each registry,
 * so registration has to come before the first ModelSettings is constructed. Ids already present
 * are skipped, which makes a repeated run harmless.
 */
#include "app/register.h"

#include "comm/bluetooth.h"
#include "comm/commlinkfactory.h"
#include "comm/serialport.h"
#include "comm/simulatedarena.h"
#include "comm/tcpip/tcpip.h"
#include "comm/webots.h"
#include "exp/dummyexperiment.h"
#include "exp/experimentfactory.h"
#include "exp/glidraexperiment.h"
#include "exp/kheperaegomotionexperiment.h"
#include "exp/kheperaexperiment.h"
#include "exp/kheperaobstacleavoidexperiment.h"
#include "exp/kheperavisionexperiment.h"
#include "exp/kheperavisionhebbexperiment.h"
#include "exp/kheperavisionpicexperiment.h"
#include "exp/koalaexperiment.h"
#include "exp/mirabelexperiment.h"
#include "exp/skyla2experiment.h"
#include "exp/timeseriesexperiment.h"
#include "robot/dummy.h"
#include "robot/glidra.h"
#include "robot/khepera.h"
#include "robot/koala.h"
#include "robot/mirabel.h"
#include "robot/robotfactory.h"
#include "robot/skyla2.h"

namespace
{
// Gives every concrete class a creator of the same shape, a plain function without arguments that
// returns the base pointer. Concrete therefore needs a default constructor, and the caller owns
// the new object.
template <class Base, class Concrete>
Base* NewObject()
{
    return new Concrete();
}

// Appends an entry unless its id is registered already.
template <class Engine, class ID, class Creator>
void RegisterOnce(Engine& engine, const ID& id, Creator creator, const wxString& desc, const wxString& xmlName)
{
    // Only the return value of the lookup counts here; the index it fills in is not used.
    unsigned int index = 0;
    // The first registration of an id wins: a later one with another creator or name is dropped
    // without a message.
    if (engine.GetIndexByID(id, index))
        return;
    engine.RegisterItem(id, creator, desc, xmlName);
}
}

void Register::RegisterAll()
{
    // The order of these three calls is free: each fills a different engine, and experiments refer
    // to their robot by id constant, not by a lookup among the robots.
    RegisterCommLinks();
    RegisterRobots();
    RegisterExperiments();
}

void Register::RegisterCommLinks()
{
    // A reference, so that the entries land in the shared static engine and not in a local copy.
    CommLinkFactory::Engine& engine = CommLinkFactory::mEngine;
    // In menu order:
    RegisterOnce(engine, COMMLINK_ID_SERIALPORT, &NewObject<CommLink, SerialPort>, SerialPort::ItemDesc,
                 SerialPort::GetShortXMLName());
    RegisterOnce(engine, COMMLINK_ID_BLUETOOTH, &NewObject<CommLink, Bluetooth>, Bluetooth::ItemDesc,
                 Bluetooth::GetShortXMLName());
    RegisterOnce(engine, COMMLINK_ID_WEBOTS, &NewObject<CommLink, Webots>, Webots::ItemDesc,
                 Webots::GetShortXMLName());
    // Counting from an empty registry, the serial port has index 0, this link 3 and the simulated
    // arena 4.
    RegisterOnce(engine, COMMLINK_ID_TCPIP, &NewObject<CommLink, TcpIp>, TcpIp::ItemDesc, TcpIp::GetShortXMLName());
    // After every robot link, so that none of their indices moves:
    RegisterOnce(engine, COMMLINK_ID_SIMARENA, &NewObject<CommLink, SimulatedArena>, SimulatedArena::ItemDesc,
                 SimulatedArena::GetShortXMLName());
}

void Register::RegisterRobots()
{
    // The first entry is the robot a new ModelSettings starts with, so putting another one before
    // it changes the default.
    RobotFactory::Engine& engine = RobotFactory::mEngine;
    // In menu order:
    RegisterOnce(engine, ROBOT_ID_KHEPERA, &NewObject<Robot, Khepera>, Khepera::ItemDesc,
                 Khepera::GetStaticXMLType());
    RegisterOnce(engine, ROBOT_ID_KOALA, &NewObject<Robot, Koala>, Koala::ItemDesc, Koala::GetStaticXMLType());
    // The XML name is also the key by which ModelSettings::Load finds the type in a settings file;
    // changing it makes files saved under the old name fail to load.
    RegisterOnce(engine, ROBOT_ID_DUMMY, &NewObject<Robot, Dummy>, Dummy::ItemDesc, Dummy::GetStaticXMLType());
    RegisterOnce(engine, ROBOT_ID_SKYLA2, &NewObject<Robot, Skyla2>, Skyla2::ItemDesc, Skyla2::GetStaticXMLType());
    RegisterOnce(engine, ROBOT_ID_GLIDRA, &NewObject<Robot, Glidra>, Glidra::ItemDesc, Glidra::GetStaticXMLType());
    RegisterOnce(engine, ROBOT_ID_MIRABEL, &NewObject<Robot, Mirabel>, Mirabel::ItemDesc,
                 Mirabel::GetStaticXMLType());
}

void Register::RegisterExperiments()
{
    // The second half of each DualID is the robot's id. ModelSettings::Load compares it with the
    // loaded robot and refuses an experiment of a different one.
    ExperimentFactory::Engine& engine = ExperimentFactory::mEngine;
    // In registration order (the sub-index is the position among the
    // experiments of the same robot); the commented entries are not yet part
    // of the program and take their places when they arrive.
    RegisterOnce(engine, DualID(EXPERIMENT_ID_KHEPERA, ROBOT_ID_KHEPERA), &NewObject<Experiment, KheperaExperiment>,
                 KheperaExperiment::ItemDesc, KheperaExperiment::GetStaticXMLType());
    // Sub-index 1 for the Khepera, after KheperaExperiment at 0; the four entries that follow get
    // 2 to 5.
    RegisterOnce(engine, DualID(EXPERIMENT_ID_KHEPERAVISION, ROBOT_ID_KHEPERA),
                 &NewObject<Experiment, KheperaVisionExperiment>, KheperaVisionExperiment::ItemDesc,
                 KheperaVisionExperiment::GetStaticXMLType());
    RegisterOnce(engine, DualID(EXPERIMENT_ID_KHEPERAVISIONHEBB, ROBOT_ID_KHEPERA),
                 &NewObject<Experiment, KheperaVisionHebbExperiment>, KheperaVisionHebbExperiment::ItemDesc,
                 KheperaVisionHebbExperiment::GetStaticXMLType());
    RegisterOnce(engine, DualID(EXPERIMENT_ID_KHEPERAVISIONPIC, ROBOT_ID_KHEPERA),
                 &NewObject<Experiment, KheperaVisionPicExperiment>, KheperaVisionPicExperiment::ItemDesc,
                 KheperaVisionPicExperiment::GetStaticXMLType());
    RegisterOnce(engine, DualID(EXPERIMENT_ID_KHEPERAEGOMOTION, ROBOT_ID_KHEPERA),
                 &NewObject<Experiment, KheperaEgomotionExperiment>, KheperaEgomotionExperiment::ItemDesc,
                 KheperaEgomotionExperiment::GetStaticXMLType());
    RegisterOnce(engine, DualID(EXPERIMENT_ID_KHEPERAOBSTACLEAVOID, ROBOT_ID_KHEPERA),
                 &NewObject<Experiment, KheperaObstacleAvoidExperiment>, KheperaObstacleAvoidExperiment::ItemDesc,
                 KheperaObstacleAvoidExperiment::GetStaticXMLType());
    // Seventh in the registry but sub-index 0 for its own robot, since entries of other robots do
    // not count.
    RegisterOnce(engine, DualID(EXPERIMENT_ID_SKYLA2, ROBOT_ID_SKYLA2), &NewObject<Experiment, Skyla2Experiment>,
                 Skyla2Experiment::ItemDesc, Skyla2Experiment::GetStaticXMLType());
    RegisterOnce(engine, DualID(EXPERIMENT_ID_GLIDRA, ROBOT_ID_GLIDRA), &NewObject<Experiment, GlidraExperiment>,
                 GlidraExperiment::ItemDesc, GlidraExperiment::GetStaticXMLType());
    RegisterOnce(engine, DualID(EXPERIMENT_ID_MIRABEL, ROBOT_ID_MIRABEL), &NewObject<Experiment, MirabelExperiment>,
                 MirabelExperiment::ItemDesc, MirabelExperiment::GetStaticXMLType());
    // Comes before DummyExperiment and so is sub-index 0 of the Dummy robot, with DummyExperiment
    // at 1; swapping the two would swap what those sub-indices create.
    RegisterOnce(engine, DualID(EXPERIMENT_ID_TIMESERIES, ROBOT_ID_DUMMY), &NewObject<Experiment, TimeSeriesExperiment>,
                 TimeSeriesExperiment::ItemDesc, TimeSeriesExperiment::GetStaticXMLType());
    RegisterOnce(engine, DualID(EXPERIMENT_ID_DUMMY, ROBOT_ID_DUMMY), &NewObject<Experiment, DummyExperiment>,
                 DummyExperiment::ItemDesc, DummyExperiment::GetStaticXMLType());
    RegisterOnce(engine, DualID(EXPERIMENT_ID_KOALA, ROBOT_ID_KOALA), &NewObject<Experiment, KoalaExperiment>,
                 KoalaExperiment::ItemDesc, KoalaExperiment::GetStaticXMLType());
}
