// The network base: neuron ownership, outputs, the activity file and the
// paint size.
#include <string>

#include <gtest/gtest.h>

#include "nn/neuralnetwork.h"
#include "nn/neuron.h"
#include "support/capturestatus.h"
#include "support/tempdir.h"
#include "utils/filewriter.h"

namespace
{

// Checks the base network through a minimal subclass whose computing and painting do nothing.
// Neurons that count their own destruction show that SetNeuron takes ownership at once, whether
// the neuron is stored, later replaced or refused. The subclass supplies a fixed activity line and
// adjustable drawing sizes, so what the base adds, namely opening the file, reporting failure and
// combining the sizes, can be checked exactly.
class CountedNeuron : public Neuron
{
public:
    explicit CountedNeuron(int& deaths) : mDeaths(deaths) {}
    ~CountedNeuron() override { ++mDeaths; }

private:
    int& mDeaths;
};

// A network whose activity is one fixed line and whose drawings have
// given sizes.
class TestNetwork : public NeuralNetwork
{
public:
    TestNetwork(unsigned char size, unsigned char outputs) : NeuralNetwork(size, outputs) {}

    void AllocActivityStorage(unsigned short) override {}
    void SetInput(float*) override {}
    void Compute() override {}
    using NeuralNetwork::SaveActivity;
    // The base's overload taking a path opens the file and passes the writer here, so this line is
    // the whole content a test expects.
    void SaveActivity(FileWriter* file) override { file->Write(wxString("activity\n")); }
    wxSize GetPaintArchitectureSize() override { return mArchitecture; }
    wxSize GetPaintActivitySize() override { return mActivity; }
    void PaintArchitecture(wxDC&, wxPoint&, wxSize&) override {}
    void PaintActivity(wxDC&, wxPoint&, wxSize&) override {}

    wxSize mArchitecture = wxSize(0, 0);
    wxSize mActivity = wxSize(0, 0);
};

TEST(NeuralNetworkTest, StartsWithEmptySlotsAndZeroOutputs)
{
    TestNetwork net(4, 3);
    EXPECT_EQ(4, net.GetSize());
    EXPECT_EQ(3, net.GetNumOutput());
    EXPECT_EQ(0, net.GetCurrentCycle());
    for (unsigned char i = 0; i < 4; ++i)
        EXPECT_EQ(nullptr, net.GetNeuron(i));
    for (unsigned char i = 0; i < 3; ++i)
    {
        EXPECT_EQ(0.0f, net.GetOutputValue(i));
        EXPECT_EQ(0.0f, net.GetOutputValues()[i]);
    }
    // An index equal to the count is the first invalid one; it reads as 0 or null.
    EXPECT_EQ(0.0f, net.GetOutputValue(3));
    EXPECT_EQ(nullptr, net.GetNeuron(4));
    net.SetCurrentCycle(17);
    EXPECT_EQ(17, net.GetCurrentCycle());
}

TEST(NeuralNetworkTest, OwnsItsNeurons)
{
    // Declared outside the inner scope, because the neurons hold a reference to it and the
    // network's destructor still increments it.
    int deaths = 0;
    {
        TestNetwork net(3, 1);
        CountedNeuron* first = new CountedNeuron(deaths);
        net.SetNeuron(0, first);
        net.SetNeuron(2, new CountedNeuron(deaths));
        EXPECT_EQ(first, net.GetNeuron(0));
        // Replacing a neuron deletes the old one.
        net.SetNeuron(0, new CountedNeuron(deaths));
        EXPECT_EQ(1, deaths);
        // A neuron for a slot that does not exist is not kept.
        net.SetNeuron(3, new CountedNeuron(deaths));
        EXPECT_EQ(2, deaths);
        EXPECT_EQ(nullptr, net.GetNeuron(1));
    }
    // One replaced, one refused, and the two left in slots 0 and 2 deleted with the network.
    EXPECT_EQ(4, deaths);
}

TEST(NeuralNetworkTest, SaveActivityTruncatesTheFile)
{
    TempDir dir;
    wxString path = dir.File("neural00.log");
    // The old text is longer than the new line, so leftovers would show if the file were merely
    // overwritten from the start.
    ASSERT_TRUE(TempDir::Write(path, "older and longer content\n"));
    TestNetwork net(0, 1);
    EXPECT_EQ(0, net.SaveActivity(path));
    EXPECT_EQ("activity\n", TempDir::Read(path));
}

TEST(NeuralNetworkTest, SaveActivityReportsAFileThatCannotBeOpened)
{
    TempDir dir;
    // The parent directory does not exist, which makes opening fail.
    wxString path = dir.File("missing/neural00.log");
    // Must exist before the call so that the message is captured.
    CaptureStatus status;
    TestNetwork net(0, 1);
    EXPECT_EQ(1, net.SaveActivity(path));
    EXPECT_TRUE(status.Has("NeuralNetwork - Couldn't open file \"" + path + "\" for writing.")) << status.Dump();
    EXPECT_FALSE(wxFileExists(path));
}

TEST(NeuralNetworkTest, PaintSizeAddsWidthsAndTakesLargerHeight)
{
    TestNetwork net(0, 1);
    EXPECT_EQ(wxSize(0, 0), net.GetPaintSize());
    net.mArchitecture = wxSize(200, 150);
    net.mActivity = wxSize(300, 90);
    // Side by side: 200 + 300 wide, and the larger of 150 and 90 high. The next step makes the
    // activity the taller one.
    EXPECT_EQ(wxSize(500, 150), net.GetPaintSize());
    net.mActivity = wxSize(300, 400);
    EXPECT_EQ(wxSize(500, 400), net.GetPaintSize());
}

} // namespace
