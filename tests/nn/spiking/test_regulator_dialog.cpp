// The threshold regulator's tuning window under a real GUI: opened with the
// regulator on the GUI thread, three sliders whose moves reach the
// regulator running on a worker thread, and closed with the regulator from
// either thread.
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <wx/slider.h>

#include "nn/nntestcontext.h"
#include "nn/perceptron/genomebits.h"
#include "nn/spiking/spikingnn.h"
#include "nn/spiking/spikingnnfactory.h"
#include "nn/spiking/thresholdregulator.h"
#include "nn/spiking/thresholdregulatordialog.h"
#include "support/capturestatus.h"
#include "support/guitest.h"

namespace
{

// Needs a live regulator, because both the dialog id and the address of the sliders come from it.
// The tests that destroy the regulator therefore fetch the window first.
ThresholdRegulatorDialog* DialogOf(ThresholdRegulator& regulator)
{
    return ThresholdRegulatorDialog::Find(regulator.GetDialogId(), &regulator.GetSliders());
}

// Moves a slider as the user does: the value changes and the slider sends
// its event.
void Move(wxSlider* slider, int value)
{
    // SetValue alone sends no event in wxWidgets, so the slider event is built and sent by hand
    // below.
    slider->SetValue(value);
    wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
    event.SetEventObject(slider);
    event.SetInt(value);
    // ProcessEvent runs the handlers before it returns, so a test can check the stored value right
    // after the move.
    slider->GetEventHandler()->ProcessEvent(event);
}

TEST(RegulatorDialogTest, OpensWithThreeSlidersAtTheirInitialValues)
{
    ThresholdRegulator regulator;
    ThresholdRegulatorDialog* dialog = DialogOf(regulator);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(dialog->IsModal());
    EXPECT_EQ("%Act | KP*10 | KI*100", dialog->GetTitle());
    EXPECT_EQ("dialogBox", dialog->GetName());
    EXPECT_EQ(wxSize(150, 200), dialog->GetSize());
    const struct
    {
        int id;
        int x;
        // At 50 pixels each, the sliders fill the window's width of 150. Positions are raw: the
        // title's KP*10 and KI*100 mean that 50 stands for a KP of 5.0 and 10 for a KI of 0.1.
        int value;
    } sliders[] = {{5000, 0, 75}, {5001, 50, 50}, {5002, 100, 10}};
    for (const auto& s : sliders)
    {
        SCOPED_TRACE(testing::Message() << "slider " << s.id);
        wxSlider* slider = dynamic_cast<wxSlider*>(dialog->FindWindow(s.id));
        ASSERT_TRUE(slider);
        EXPECT_EQ(slider, dialog->GetSlider(s.id));
        EXPECT_EQ(s.value, slider->GetValue());
        EXPECT_EQ(0, slider->GetMin());
        EXPECT_EQ(100, slider->GetMax());
        EXPECT_TRUE(slider->HasFlag(wxSL_VERTICAL));
        EXPECT_EQ(s.x, slider->GetPosition().x);
        EXPECT_EQ(wxSize(50, 180), slider->GetSize());
    }
}

TEST(RegulatorDialogTest, SliderMovesReachTheRegulatorOnTheWorkerThread)
{
    // A network with 4 internal neurons, evaluated on a worker thread.
    NNTestContext context(1, 1);
    SpikingNNFactory factory(&context);
    factory.SetInternalSize(4);
    factory.SetRegulatorType(REGULATOR_THRESHOLD);
    ThresholdRegulator* regulator = dynamic_cast<ThresholdRegulator*>(factory.GetRegulator());
    ASSERT_TRUE(regulator);
    ThresholdRegulatorDialog* dialog = DialogOf(*regulator);
    ASSERT_TRUE(dialog);
    auto genome = UniformGenome(factory.GetGenomeLength(), 0);
    std::unique_ptr<NeuralNetwork> net(factory.Create(genome.get()));
    ASSERT_TRUE(net);
    net->AllocActivityStorage(4);
    // Each cycle gets its own thread, joined before the lambda returns. Slider moves and checks
    // thus fall between cycles and never run alongside Compute, and capturing c and the local
    // input by reference is sound.
    auto cycle = [&](unsigned short c) {
        std::thread worker([&]() {
            float input = 0.5f;
            net->SetCurrentCycle(c);
            net->SetInput(&input);
            net->Compute();
        });
        worker.join();
    };

    CaptureStatus status;
    Move(dialog->GetSlider(ThresholdRegulatorDialog::ID_IDEAL_MEAN), 50);
    cycle(0);
    // Cycle 0 leaves the sliders unread; cycle 1 takes them over. Four neurons can average at most
    // 2 spikes per update, so 50% gives an ideal mean of 1.0.
    cycle(1);
    EXPECT_EQ(1.0f, regulator->GetIdealMean());
    EXPECT_TRUE(status.Has("IdealMean set to 50% ( = 1.000000 )")) << status.Dump();

    Move(dialog->GetSlider(ThresholdRegulatorDialog::ID_KP), 25);
    Move(dialog->GetSlider(ThresholdRegulatorDialog::ID_KI), 40);
    // The raw position arrives at once, while the coefficients change only when cycle 2 runs: 25 /
    // 10 = 2.5 and 40 / 100 = 0.4.
    EXPECT_EQ(25, regulator->GetSliders().GetKP());
    cycle(2);
    EXPECT_EQ(2.5f, regulator->GetCoeffKP());
    EXPECT_FLOAT_EQ(0.4f, regulator->GetCoeffKI());
    EXPECT_TRUE(status.Has("coeffKP set to 2.500000")) << status.Dump();
}

TEST(RegulatorDialogTest, TheWindowGoesWithTheRegulator)
{
    auto regulator = std::make_unique<ThresholdRegulator>();
    wxWindow* dialog = DialogOf(*regulator);
    ASSERT_TRUE(dialog);
    regulator.reset();
    // The window may outlive the regulator briefly, so its end is waited for, not checked at once.
    EXPECT_TRUE(WaitForDestruction(dialog, 2000));

    // Deleted on a worker thread, the window goes on the GUI thread.
    auto second = std::make_unique<ThresholdRegulator>();
    wxWindow* other = DialogOf(*second);
    ASSERT_TRUE(other);
    // This thread is blocked in join while the destructor runs, so the destructor must not wait
    // for the GUI thread to close the window, or both would hang.
    std::thread([&]() { second.reset(); }).join();
    EXPECT_TRUE(WaitForDestruction(other, 2000));
}

TEST(RegulatorDialogTest, OffTheGuiThreadNoWindowIsOpened)
{
    std::unique_ptr<ThresholdRegulator> regulator;
    std::thread([&]() { regulator = std::make_unique<ThresholdRegulator>(); }).join();
    ASSERT_TRUE(regulator);
    // Without a window the id stays wxID_NONE, yet the slider values exist with their defaults, so
    // regulation does not depend on the dialog.
    EXPECT_EQ(wxID_NONE, regulator->GetDialogId());
    EXPECT_EQ(75, regulator->GetSliders().GetIdealMeanPercent());
}

} // namespace
