// The shipped settings file of the no-hardware example: obstacle avoidance on
// the simulated arena's Khepera. It must load into the objects it names, and
// it must be exactly what the program itself saves for them.
#include <memory>

#include <gtest/gtest.h>
#include <wx/event.h>

#include "app/evomodel.h"
#include "app/modelsettings.h"
#include "app/register.h"
#include "app/settingsfile.h"
#include "comm/bluetooth.h"
#include "comm/serialport.h"
#include "comm/simulatedarena.h"
#include "comm/webots.h"
#include "exp/kheperaexperiment.h"
#include "nn/neuralnetworkfactory.h"
#include "robot/khepera.h"
#include "robot/khepera/kheperaimpl.h"
#include "robot/khepera/tervixkhep.h"
#include "support/capturestatus.h"
#include "support/tempdir.h"

namespace
{
const char* const SHIPPED = MORAVEL_SOURCE_DIR "/data/examples/obstacle-avoidance.iconf";
const char* const SHIPPED_INPROCESS = MORAVEL_SOURCE_DIR "/data/examples/obstacle-avoidance-inprocess.iconf";
const char* const SHIPPED_BLUETOOTH = MORAVEL_SOURCE_DIR "/data/examples/obstacle-avoidance-bluetooth.iconf";

// A settings file's text without its link element.
std::string WithoutLink(std::string text)
{
    const size_t from = text.find("<commlink-");
    const size_t to = text.find("<robot-");
    return text.erase(from, to - from);
}

// The program's own objects, ready to load a settings file into.
class ArenaEvolutionSettings : public ::testing::Test
{
protected:
    ArenaEvolutionSettings() { Register::RegisterAll(); }

    CaptureStatus status;
    TempDir dir;
    wxEvtHandler controller;
    ModelSettings settings{&controller, dir.Path()};
    EvoModel evo{&settings};
};
} // namespace

TEST_F(ArenaEvolutionSettings, TheShippedFileSelectsTheArenaKheperaAndIsWhatTheProgramSaves)
{
    // Start from choices the file must change.
    evo.SetEvoMode(NORMAL);
    evo.SetNumGenerations(3);
    status.Clear();

    ASSERT_EQ(SETTINGS_OK, SettingsFile::Load(SHIPPED, &settings, &evo)) << status.Dump();
    EXPECT_FALSE(status.Contains("keep")) << "every setting is in the file:\n" << status.Dump();

    SerialPort* port = dynamic_cast<SerialPort*>(settings.GetCommLink());
    ASSERT_TRUE(port);
    // The arena's --link path in the example script.
    EXPECT_EQ("/tmp/moravel-arena-khepera", port->GetCommPort());
    Khepera* khepera = dynamic_cast<Khepera*>(settings.GetRobot());
    ASSERT_TRUE(khepera);
    EXPECT_EQ(KHEPERA_BASIC, khepera->GetKheperaType());
    EXPECT_TRUE(dynamic_cast<KheperaExperiment*>(settings.GetExperiment()));
    EXPECT_EQ(NN_PERCEPTRON, evo.GetNNFactory()->GetType());
    EXPECT_EQ(SIMULATION, evo.GetEvoMode());
    EXPECT_EQ(20, evo.GetNumGenerations());
    EXPECT_EQ(100u, evo.GetCycleTime());
    // Lifetime and epochs: 20 generations of the program's 60 individuals
    // take a couple of minutes through the link.
    EXPECT_EQ(20u, evo.GetLifetime());
    EXPECT_EQ(2, evo.GetNumEpochs());

    const wxString saved = dir.File("saved.iconf");
    ASSERT_TRUE(SettingsFile::Save(saved, &settings, &evo));
    const std::string shipped = TempDir::Read(SHIPPED);
    ASSERT_FALSE(shipped.empty());
    EXPECT_EQ(shipped, TempDir::Read(saved));
}

// The twin runs the same evolution on the arena inside the workbench: the same
// world, seed and step as the example script gives moravel-arena.
TEST_F(ArenaEvolutionSettings, TheInProcessTwinDiffersOnlyInItsLink)
{
    status.Clear();
    ASSERT_EQ(SETTINGS_OK, SettingsFile::Load(SHIPPED_INPROCESS, &settings, &evo)) << status.Dump();
    EXPECT_FALSE(status.Contains("keep")) << status.Dump();
    SimulatedArena* arena = dynamic_cast<SimulatedArena*>(settings.GetCommLink());
    ASSERT_TRUE(arena);
    EXPECT_EQ("default", arena->GetWorld());
    EXPECT_EQ(1u, arena->GetSeed());
    EXPECT_EQ(100, arena->GetStepMs());
    EXPECT_TRUE(arena->GetLockstep());

    const wxString saved = dir.File("saved.iconf");
    ASSERT_TRUE(SettingsFile::Save(saved, &settings, &evo));
    EXPECT_EQ(TempDir::Read(SHIPPED_INPROCESS), TempDir::Read(saved));

    // Everything but the link element is the pseudo-terminal example's.
    EXPECT_EQ(WithoutLink(TempDir::Read(SHIPPED)), WithoutLink(TempDir::Read(SHIPPED_INPROCESS)));
}

// The Bluetooth twin reaches the arena's simulated module at the path that
// scripts/arena-example.sh --bluetooth gives moravel-arena --hci, and names
// the robot's module address that the arena's inquiry reports.
TEST_F(ArenaEvolutionSettings, TheBluetoothTwinDiffersOnlyInItsLink)
{
    status.Clear();
    ASSERT_EQ(SETTINGS_OK, SettingsFile::Load(SHIPPED_BLUETOOTH, &settings, &evo)) << status.Dump();
    EXPECT_FALSE(status.Contains("keep")) << status.Dump();
    Bluetooth* bluetooth = dynamic_cast<Bluetooth*>(settings.GetCommLink());
    ASSERT_TRUE(bluetooth);
    EXPECT_EQ("/tmp/moravel-arena-khepera-bt", bluetooth->GetCommPort());
    EXPECT_EQ("00:2B:00:00:00:01", bluetooth->GetRobotAddress());

    const wxString saved = dir.File("saved.iconf");
    ASSERT_TRUE(SettingsFile::Save(saved, &settings, &evo));
    EXPECT_EQ(TempDir::Read(SHIPPED_BLUETOOTH), TempDir::Read(saved));
    EXPECT_EQ(WithoutLink(TempDir::Read(SHIPPED)), WithoutLink(TempDir::Read(SHIPPED_BLUETOOTH)));
}

// The examples over the simulator link: each loads into the objects it names
// (the extension board's Khepera on the Webots link, which reaches port 10020
// of this machine, where the example script starts the arena's board) and is
// exactly what the program saves for them.
struct BoardExample
{
    const char* file;
    KTervixVision camera;
    const char* experiment; // XML type
    NeuralNetworkType network;
    EvoMode mode;
    int generations;
};

class ShippedBoardExample : public ArenaEvolutionSettings, public ::testing::WithParamInterface<BoardExample>
{
};

TEST_P(ShippedBoardExample, SelectsTheBoardOnTheSimulatorLinkAndIsWhatTheProgramSaves)
{
    const BoardExample& c = GetParam();
    const wxString path = wxString(MORAVEL_SOURCE_DIR "/data/examples/") + c.file;
    status.Clear();
    ASSERT_EQ(SETTINGS_OK, SettingsFile::Load(path, &settings, &evo)) << status.Dump();
    EXPECT_FALSE(status.Contains("keep")) << status.Dump();
    Webots* webots = dynamic_cast<Webots*>(settings.GetCommLink());
    ASSERT_TRUE(webots);
    EXPECT_EQ(Webots::DEFAULT_PORT, webots->GetPort());
    EXPECT_TRUE(webots->GetHost().empty());
    Khepera* khepera = dynamic_cast<Khepera*>(settings.GetRobot());
    ASSERT_TRUE(khepera);
    ASSERT_EQ(KHEPERA_TERVIX, khepera->GetKheperaType());
    EXPECT_EQ(c.camera, static_cast<TervixKhep*>(khepera->GetImpl())->GetVisionMode());
    ASSERT_TRUE(settings.GetExperiment());
    EXPECT_EQ(c.experiment, settings.GetExperiment()->GetShortXMLName());
    EXPECT_EQ(c.network, evo.GetNNFactory()->GetType());
    EXPECT_EQ(c.mode, evo.GetEvoMode());
    EXPECT_EQ(c.generations, evo.GetNumGenerations());

    const wxString saved = dir.File("saved.iconf");
    ASSERT_TRUE(SettingsFile::Save(saved, &settings, &evo));
    EXPECT_EQ(TempDir::Read(path), TempDir::Read(saved));
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ShippedBoardExample,
    ::testing::Values(
        BoardExample{"vision-navigation.iconf", KTervix_TSL3301, "experiment-kheperavision", NN_PERCEPTRON,
                     SIMULATION, 20},
        BoardExample{"vision-navigation-embedded.iconf", KTervix_TSL3301, "experiment-kheperavisionpic", NN_PIC,
                     EMBEDDED_NN, 10},
        BoardExample{"obstacle-avoidance-webots.iconf", KTervix_NoVision, "experiment-khepera", NN_PERCEPTRON,
                     SIMULATION, 20}),
    [](const ::testing::TestParamInfo<BoardExample>& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        for (char& ch : name)
            if (ch == '-')
                ch = '_';
        return name;
    });
