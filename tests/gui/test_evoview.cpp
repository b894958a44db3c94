// The evolution view of the real window: its four pages, paging with the
// left button, stepping through a population test with the right button,
// the fitness plot of the evolution page, and screenshots of every page
// (GUI tests: run under a display).
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dcsvg.h>
#include <wx/image.h>
#include <wx/filefn.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/tokenzr.h>
#include <wx/uiaction.h>

#include "app/evomodel.h"
#include "app/fitnesshistory.h"
#include "app/modelsettings.h"
#include "controllerfixture.h"
#include "exp/dummyexperiment.h"
#include "exp/experiment.h"
#include "ga/population.h"
#include "gui/evoview.h"
#include "gui/fitnessplot.h"
#include "nn/neuralnetwork.h"
#include "nn/nntypes.h"
#include "robot/dummy.h"
#include "support/tempdir.h"

namespace
{

// One text drawn into an SVG file.
struct DrawnText
{
    std::string text;
    int x;
    int baseline;
    bool bold;
};

// What `paint` draws into an SVG drawing of `size`: its texts, and whether
// it drew a bitmap.
struct Drawing
{
    std::vector<DrawnText> texts;
    bool hasImage = false;

    const DrawnText* Find(const std::string& text) const
    {
        for (const DrawnText& t : texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }
};

Drawing Draw(const wxSize& size, const std::function<void(wxDC&)>& paint)
{
    TempDir dir;
    const wxString path = dir.File("page.svg");
    {
        wxSVGFileDC dc(path, size.GetWidth(), size.GetHeight());
        paint(dc);
    }
    const std::string svg = TempDir::Read(path);
    Drawing drawing;
    drawing.hasImage = svg.find("<image") != std::string::npos;
    for (size_t pos = svg.find("<text "); pos != std::string::npos; pos = svg.find("<text ", pos + 1))
    {
        const size_t close = svg.find('>', pos);
        const size_t end = svg.find("</text>", close);
        if (close == std::string::npos || end == std::string::npos)
            break;
        const std::string tag = svg.substr(pos, close - pos);
        DrawnText text;
        text.text = svg.substr(close + 1, end - close - 1);
        text.x = (int)std::stod(tag.substr(tag.find("x=\"") + 3));
        text.baseline = (int)std::stod(tag.substr(tag.find("y=\"") + 3));
        text.bold = tag.find("font-weight:700") != std::string::npos;
        drawing.texts.push_back(text);
    }
    return drawing;
}

// Scores the network's first output in every cycle, so that the fitness of
// the individuals differs and rises over the generations.
class ScoringExperiment : public DummyExperiment
{
public:
    float ComputeFitness() override
    {
        NeuralNetwork* network = GetNeuralNetwork();
        return network ? network->GetOutputValue(0) : 0.0f;
    }
};

const char kNoNetwork[] = "There is currently no neural network to display";

// The real window with the dummy robot and a scoring experiment, writing
// into a temporary directory; a short simulated run per generation.
class EvoViewGuiTest : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        view = mController->GetEvoView();
        ASSERT_NE(view, nullptr);
        evo = mController->GetEvoModel();
        ModelSettings* settings = mController->GetModelSettings();
        settings->SetOutputDirectory(dir.Path());
        settings->SetRobot(new Dummy);
        settings->SetExperiment(new ScoringExperiment);
        evo->SetEvoMode(SIMULATION);
        evo->SetLifetime(1);
        evo->SetCycleTime(100);
        evo->SetSeed(11);
        evo->SetNumGenerations(6);
        evo->NewPopulation(8);
        ASSERT_TRUE(HandleQueuedEvents());
    }

    void TearDown() override
    {
        if (mController && evo && (evo->IsRunning() || evo->IsPaused()))
        {
            PostMenuCommand(mController, ID_MENU_EVOLUTION_STOP);
            PumpEventsUntil([this] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 10000);
        }
        ControllerTest::TearDown();
    }

    void Click(wxEventType type, int x, int y)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
    }
    void LeftClick() { Click(wxEVT_LEFT_DOWN, 10, 10); }
    void ShowPage(int page)
    {
        while (view->GetMode() != page)
            LeftClick();
    }

    Drawing DrawPage()
    {
        return Draw(view->GetDrawingSize(), [this](wxDC& dc) { view->PaintPage(dc); });
    }

    // Runs an evolution from the menu until the window is back in normal mode.
    void RunEvolution()
    {
        const size_t before = CountLines("Stopped evolution.");
        ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_RUN));
        ASSERT_TRUE(PumpEventsUntil([&] { return CountLines("Stopped evolution.") > before; }, 60000))
            << LogText();
        ASSERT_TRUE(PumpEventsUntil([this] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 5000));
    }

    // The view's area as the screen shows it.
    wxImage GrabView()
    {
        const wxSize size = view->GetClientSize();
        wxBitmap screen(size, 24);
        {
            wxScreenDC screenDC;
            wxMemoryDC memory(screen);
            const wxPoint corner = view->ClientToScreen(wxPoint(0, 0));
            memory.Blit(0, 0, size.GetWidth(), size.GetHeight(), &screenDC, corner.x, corner.y);
        }
        return screen.ConvertToImage();
    }
    static bool Same(const wxImage& a, const wxImage& b)
    {
        return a.GetSize() == b.GetSize() &&
               memcmp(a.GetData(), b.GetData(), (size_t)a.GetWidth() * a.GetHeight() * 3) == 0;
    }

    // Shows the page and saves a screenshot once the screen shows it: the
    // picture changed (unless the page was shown already) and is steady.
    void Screenshot(int page, const wxString& name)
    {
        const wxImage before = GrabView();
        ShowPage(page);
        view->Refresh(false);
        PumpEventsUntil([&] { return !Same(GrabView(), before); }, 2000);
        wxImage last = GrabView();
        PumpEventsUntil(
            [&] {
                PumpEventsFor(150);
                const wxImage now = GrabView();
                const bool steady = Same(now, last);
                last = now;
                return steady;
            },
            3000);
        EXPECT_FALSE(SaveScreenshot(mController, name).empty());
    }

    size_t CountLines(const wxString& line) const
    {
        size_t count = 0;
        for (const wxString& l : wxSplit(LogText(), '\n', '\0'))
            if (l == line)
                ++count;
        return count;
    }

    void Resize(const wxSize& size)
    {
        mController->SetSize(size);
        ASSERT_TRUE(PumpEventsUntil([&] { return mController->GetSize() == size; }, 5000));
        PumpEventsFor(100);
    }

    TempDir dir;
    EvoView* view = nullptr;
    EvoModel* evo = nullptr;
};

TEST_F(EvoViewGuiTest, TheViewWindow)
{
    EXPECT_EQ(view->GetName(), "EvoView Window");
    EXPECT_EQ(view->GetParent(), mController.get());
    EXPECT_EQ(view->GetPosition(), wxPoint(0, 0));
    EXPECT_TRUE(view->HasFlag(wxHSCROLL));
    EXPECT_TRUE(view->HasFlag(wxVSCROLL));
    EXPECT_EQ(view->GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(view->GetForegroundColour(), *wxBLUE);
    EXPECT_EQ(view->GetMode(), 1);
    EXPECT_EQ(view->GetViewString(), "1/4");
    EXPECT_TRUE(view->GetViewEnabled());
    // The drawing follows the window's size.
    EXPECT_EQ(view->GetDrawingSize(), view->GetClientSize());
}

TEST_F(EvoViewGuiTest, FourLeftClicksReturnToThePageOne)
{
    const struct
    {
        int mode;
        const char* indicator;
    } pages[] = {{2, "2/4"}, {3, "3/4"}, {4, "4/4"}, {1, "1/4"}};
    for (const auto& page : pages)
    {
        SCOPED_TRACE(page.indicator);
        LeftClick();
        EXPECT_EQ(view->GetMode(), page.mode);
        EXPECT_EQ(view->GetViewString(), page.indicator);
        // The indicator is drawn in the top right corner.
        const Drawing drawing = DrawPage();
        const DrawnText* indicator = drawing.Find(page.indicator);
        ASSERT_NE(indicator, nullptr);
        EXPECT_EQ(indicator->x, view->GetDrawingSize().GetWidth() - 25);
        EXPECT_FALSE(indicator->bold);
    }
}

TEST_F(EvoViewGuiTest, AClickOfTheRealMouseTurnsThePage)
{
    wxUIActionSimulator mouse;
    const wxRect rect = view->GetScreenRect();
    mouse.MouseMove(rect.GetX() + rect.GetWidth() / 2, rect.GetY() + rect.GetHeight() / 2);
    PumpEventsFor(50);
    mouse.MouseClick(wxMOUSE_BTN_LEFT);
    EXPECT_TRUE(PumpEventsUntil([this] { return view->GetMode() == 2; }, 5000));
    EXPECT_EQ(view->GetViewString(), "2/4");
}

TEST_F(EvoViewGuiTest, ThePagesDrawTheirObjects)
{
    // 1: the robot, 3: the experiment, 4: the driver and its population.
    const struct
    {
        int page;
        const char* text;
    } cases[] = {{1, "Dummy [no communication]"}, {3, "Experiment: Dummy"}, {4, "Evolution"},
                 {4, "Population"}, {4, "Fitness per generation"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        ShowPage(c.page);
        const Drawing drawing = DrawPage();
        EXPECT_NE(drawing.Find(c.text), nullptr);
        EXPECT_EQ(drawing.Find(kNoNetwork), nullptr);
    }
}

TEST_F(EvoViewGuiTest, TheNetworkPageWithoutANetworkShowsItsText)
{
    ShowPage(2);
    const Drawing drawing = DrawPage();
    const DrawnText* text = drawing.Find(kNoNetwork);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->x, 10);
    EXPECT_TRUE(text->bold);
    // Without a network the page has the window's size.
    EXPECT_EQ(view->GetDrawingSize(), view->GetClientSize());
}

TEST_F(EvoViewGuiTest, TheNetworkPageShowsTheNetworkUnderEvaluation)
{
    // A real-time evaluation of 40 s: the network stays while the test runs.
    evo->SetEvoMode(NORMAL);
    evo->SetLifetime(40);
    const wxString path = dir.File("test.pop");
    ASSERT_EQ(0, evo->GetPopulation()->SaveToDisk(path));
    mPrompt.Answer(ScriptedPrompt::FILE, path);
    ShowPage(2);
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_TEST_POP));
    Drawing drawing;
    EXPECT_TRUE(PumpEventsUntil(
        [&] {
            drawing = DrawPage();
            return drawing.Find("Perceptron") != nullptr;
        },
        10000));
    EXPECT_EQ(drawing.Find(kNoNetwork), nullptr);
}

TEST_F(EvoViewGuiTest, TheNetworkPageTakesTheSizeOfTheNetwork)
{
    // The sigmoid network asks for more room than the window has: the page
    // grows to its paint size (with scroll bars) while it is evaluated, and
    // shrinks back to the window when the test is over.
    evo->SetNNFactoryByType(NN_SIGMOID, true);
    evo->OnGenomeLengthChanged();
    evo->SetEvoMode(NORMAL);
    evo->SetLifetime(40);
    const wxString path = dir.File("sigmoid.pop");
    ASSERT_EQ(0, evo->GetPopulation()->SaveToDisk(path));
    mPrompt.Answer(ScriptedPrompt::FILE, path);
    ShowPage(2);
    const wxSize window = view->GetClientSize();
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_TEST_POP));

    wxSize network(0, 0);
    Experiment* experiment = mController->GetModelSettings()->GetExperiment();
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            evo->PaintJobObjects([&] {
                if (NeuralNetwork* n = experiment->GetNeuralNetwork())
                    network = n->GetPaintSize();
            });
            return network.GetWidth() > 0 && view->GetDrawingSize() == network;
        },
        10000))
        << "drawing " << view->GetDrawingSize().GetWidth() << "x" << view->GetDrawingSize().GetHeight();
    EXPECT_GT(network.GetWidth(), window.GetWidth());
    EXPECT_EQ(DrawPage().Find(kNoNetwork), nullptr);
    EXPECT_NE(DrawPage().Find("Sigmoid Neural Network"), nullptr);
    Screenshot(2, "evoview_page2_sigmoid");

    PostMenuCommand(mController, ID_MENU_EVOLUTION_STOP);
    ASSERT_TRUE(PumpEventsUntil([this] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 10000));
    EXPECT_TRUE(PumpEventsUntil([&] { return view->GetDrawingSize() == view->GetClientSize(); }, 5000));
    EXPECT_NE(DrawPage().Find(kNoNetwork), nullptr);
}

TEST_F(EvoViewGuiTest, PaintingTheJobsObjectsDuringAFastRunIsSafe)
{
    // Every individual installs a network and deletes it 20 cycles later;
    // meanwhile the view paints the robot, network and experiment pages as
    // fast as it can. Painting a network that is being deleted would read
    // freed memory.
    evo->SetNumGenerations(30);
    evo->NewPopulation(10);
    Experiment* experiment = mController->GetModelSettings()->GetExperiment();
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_RUN));
    wxBitmap bitmap(view->GetDrawingSize());
    int networksPainted = 0;
    int paints = 0;
    const bool finished = PumpEventsUntil(
        [&] {
            {
                wxMemoryDC memory(bitmap);
                evo->PaintJobObjects([&] {
                    if (NeuralNetwork* network = experiment->GetNeuralNetwork())
                    {
                        wxPoint origin(0, 0);
                        wxSize size = view->GetDrawingSize();
                        network->Paint(memory, origin, size);
                        ++networksPainted;
                    }
                });
            }
            // The pages in turn, through the window's own painting.
            if (++paints % 5 == 0 && view->GetMode() < 3)
                LeftClick();
            else if (paints % 5 == 0)
                ShowPage(1);
            view->Refresh(false);
            view->Update();
            return LogText().Contains("Stopped evolution.");
        },
        120000);
    ASSERT_TRUE(finished) << LogText();
    EXPECT_GT(networksPainted, 0);
    // After the run the network page is back to its text.
    ShowPage(2);
    EXPECT_NE(DrawPage().Find(kNoNetwork), nullptr);
}

// Blocks the worker in every epoch preparation for a while, as a slow robot
// command does, without passing a checkpoint.
class SlowExperiment : public ScoringExperiment
{
public:
    signed char InitEpoch(unsigned short cycle) override
    {
        if (cycle == 0)
        {
            inside = true;
            wxMilliSleep(800);
            inside = false;
        }
        return ScoringExperiment::InitEpoch(cycle);
    }
    std::atomic<bool> inside{false};
};

// The number of pixels in `area` of `bitmap` that are not white.
int InkIn(const wxBitmap& bitmap, const wxRect& area)
{
    const wxImage image = bitmap.ConvertToImage();
    int ink = 0;
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
            if (image.GetRed(x, y) < 200 || image.GetGreen(x, y) < 200 || image.GetBlue(x, y) < 200)
                ++ink;
    return ink;
}

TEST_F(EvoViewGuiTest, ABusyWorkerKeepsTheLastDrawingOfThePage)
{
    SlowExperiment* experiment = new SlowExperiment;
    mController->GetModelSettings()->SetExperiment(experiment);
    evo->SetNumGenerations(1);
    evo->NewPopulation(2);
    ShowPage(3);
    // The window draws the experiment page once while nothing runs.
    view->Refresh(false);
    view->Update();
    PumpEventsFor(50);
    const wxSize size = view->GetDrawingSize();
    const wxRect title(10, 12, 120, 20);

    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_RUN));
    ASSERT_TRUE(PumpEventsUntil([&] { return experiment->inside.load(); }, 10000));

    // The worker cannot be held: the page's objects are not drawn, without
    // waiting long for the worker ...
    wxStopWatch watch;
    EXPECT_FALSE(evo->PaintJobObjects([] {}));
    wxBitmap fresh(size);
    {
        wxMemoryDC memory(fresh);
        EXPECT_FALSE(view->PaintPage(memory));
    }
    EXPECT_LT(watch.Time(), 400);
    EXPECT_EQ(InkIn(fresh, title), 0);
    // ... and the window shows the page as it drew it last, title included.
    wxBitmap shown(size);
    {
        wxMemoryDC memory(shown);
        view->Paint(memory);
    }
    EXPECT_GT(InkIn(shown, title), 0);
    EXPECT_TRUE(PumpEventsUntil([this] { return LogText().Contains("Stopped evolution."); }, 20000)) << LogText();
}

TEST_F(EvoViewGuiTest, RightClicksStepThroughAPopulationTest)
{
    evo->SetEvoMode(NORMAL);
    evo->SetLifetime(40);
    const wxString path = dir.File("test.pop");
    ASSERT_EQ(0, evo->GetPopulation()->SaveToDisk(path));
    mPrompt.Answer(ScriptedPrompt::FILE, path);
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_TEST_POP));
    ASSERT_TRUE(PumpEventsUntil([this] { return evo->IsRunning() && evo->GetTestPopulation(); }, 5000));
    Population* tested = evo->GetTestPopulation();
    const int width = view->GetDrawingSize().GetWidth();

    // Without a click the first individual is evaluated for 40 s.
    PumpEventsFor(300);
    EXPECT_EQ(tested->GetCurIndividual(), 0);

    // Right half: the next individual, at once.
    Click(wxEVT_RIGHT_DOWN, width / 2, 20);
    EXPECT_TRUE(PumpEventsUntil([&] { return tested->GetCurIndividual() == 1; }, 5000));
    Click(wxEVT_RIGHT_DOWN, width - 5, 20);
    EXPECT_TRUE(PumpEventsUntil([&] { return tested->GetCurIndividual() == 2; }, 5000));
    // Left half: the previous one.
    Click(wxEVT_RIGHT_DOWN, width / 2 - 1, 20);
    EXPECT_TRUE(PumpEventsUntil([&] { return tested->GetCurIndividual() == 1; }, 5000));
    Click(wxEVT_RIGHT_DOWN, 0, 20);
    EXPECT_TRUE(PumpEventsUntil([&] { return tested->GetCurIndividual() == 0; }, 5000));
    // The first individual has no previous one.
    Click(wxEVT_RIGHT_DOWN, 0, 20);
    EXPECT_TRUE(PumpEventsUntil([&] { return tested->GetInterrupted() == 0; }, 5000));
    PumpEventsFor(100);
    EXPECT_EQ(tested->GetCurIndividual(), 0);
}

TEST_F(EvoViewGuiTest, ARightClickWithoutAPopulationTestChangesNothing)
{
    Population* population = evo->GetPopulation();
    Click(wxEVT_RIGHT_DOWN, 5, 5);
    Click(wxEVT_RIGHT_DOWN, view->GetDrawingSize().GetWidth() - 5, 5);
    EXPECT_EQ(population->GetInterrupted(), 0);
    EXPECT_EQ(population->GetCurIndividual(), 0);
    EXPECT_EQ(evo->GetPopulation(), population);
    EXPECT_FALSE(evo->IsRunning());
}

TEST_F(EvoViewGuiTest, ADisabledViewDrawsNothing)
{
    const wxSize size = view->GetDrawingSize();
    const Drawing enabled = Draw(size, [this](wxDC& dc) { view->Paint(dc); });
    EXPECT_TRUE(enabled.hasImage);

    view->SetViewEnabled(false);
    const Drawing disabled = Draw(size, [this](wxDC& dc) { view->Paint(dc); });
    EXPECT_FALSE(disabled.hasImage);
    EXPECT_TRUE(disabled.texts.empty());
    view->SetViewEnabled(true);
}

// The lines "generation avg max" of evorun.log.
std::vector<FitnessRecord> RunLog(const wxString& path)
{
    std::vector<FitnessRecord> records;
    for (const wxString& line : wxSplit(wxString::FromUTF8(TempDir::Read(path).c_str()), '\n', '\0'))
    {
        if (line.empty() || line[0] == '%' || line.StartsWith("Gen"))
            continue;
        const wxArrayString fields = wxSplit(line, '\t', '\0');
        double generation = 0, average = 0, best = 0;
        if (fields.size() < 3 || !fields[0].ToDouble(&generation) || !fields[1].ToCDouble(&average) ||
            !fields[2].ToCDouble(&best))
            continue;
        records.push_back({(unsigned short)generation, (float)best, (float)average, 0.0f});
    }
    return records;
}

TEST_F(EvoViewGuiTest, TheEvolutionPagePlotsEveryGenerationOfTheRun)
{
    RunEvolution();
    const std::vector<FitnessRecord> records = evo->GetFitnessHistory().GetRecords();
    // The run wrote into its own folder of the data directory.
    const std::vector<FitnessRecord> logged = RunLog(dir.File("run0/evorun.log"));
    ASSERT_EQ(records.size(), 6u);
    ASSERT_EQ(logged.size(), 6u);
    for (size_t g = 0; g < records.size(); ++g)
    {
        SCOPED_TRACE(g);
        EXPECT_EQ(records[g].generation, g);
        EXPECT_EQ(logged[g].generation, g);
        EXPECT_NEAR(records[g].best, logged[g].best, 0.0005);
        EXPECT_NEAR(records[g].average, logged[g].average, 0.0005);
        EXPECT_LE(records[g].worst, records[g].average);
        EXPECT_LE(records[g].average, records[g].best);
    }

    ShowPage(4);
    const Drawing drawing = DrawPage();
    for (const char* text : {"Fitness per generation", "Best", "Average", "Worst", "Generation", "Fitness"})
        EXPECT_NE(drawing.Find(text), nullptr) << text;
    EXPECT_EQ(drawing.Find("No generation evaluated yet"), nullptr);

    // A new run starts a new curve.
    evo->SetNumGenerations(2);
    RunEvolution();
    const std::vector<FitnessRecord> second = evo->GetFitnessHistory().GetRecords();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].generation, 0);
    EXPECT_EQ(second[1].generation, 1);
}

TEST_F(EvoViewGuiTest, APausedRunGoesOnWithTheSameCurve)
{
    evo->SetNumGenerations(30);
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_RUN));
    ASSERT_TRUE(PumpEventsUntil([this] { return evo->GetFitnessHistory().GetSize() >= 2; }, 60000));
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_PAUSE));
    ASSERT_TRUE(PumpEventsUntil([this] { return evo->IsPaused(); }, 10000));
    const size_t before = evo->GetFitnessHistory().GetSize();
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_RUN));
    ASSERT_TRUE(PumpEventsUntil([this] { return LogText().Contains("Evolution finished."); }, 120000))
        << LogText();
    const std::vector<FitnessRecord> records = evo->GetFitnessHistory().GetRecords();
    EXPECT_GT(records.size(), before);
    ASSERT_EQ(records.size(), 30u);
    for (size_t g = 0; g < records.size(); ++g)
        EXPECT_EQ(records[g].generation, g);
}

TEST_F(EvoViewGuiTest, ThePlotIsReadableInTheSmallAndTheFullWindow)
{
    RunEvolution();
    ShowPage(4);
    const struct
    {
        const char* name;
        wxSize frame;
        bool scrolled;
    } sizes[] = {{"small", wxSize(600, 450), true}, {"full", wxSize(1280, 1024), false}};
    for (const auto& s : sizes)
    {
        SCOPED_TRACE(s.name);
        Resize(s.frame);
        const wxSize client = view->GetClientSize();
        const wxRect area = view->GetFitnessPlotArea();
        // The plot keeps clear of the driver and population panels, which
        // are visible whole; in the small window the page scrolls to it.
        EXPECT_GE(area.GetLeft(), 0);
        EXPECT_GE(area.GetTop(), EvoModel::PANEL_HEIGHT);
        EXPECT_LT(EvoModel::PANEL_HEIGHT, client.GetHeight());
        EXPECT_LT(area.GetRight(), view->GetVirtualSize().GetWidth());
        EXPECT_LT(area.GetBottom(), view->GetVirtualSize().GetHeight());
        EXPECT_EQ(area.GetBottom() >= client.GetHeight(), s.scrolled);
        if (s.scrolled)
        {
            view->Scroll(0, area.GetBottom() / 8);
            PumpEventsFor(50);
            int x = 0, y = 0;
            view->GetViewStart(&x, &y);
            EXPECT_GT(y * 8 + client.GetHeight(), area.GetBottom());
            view->Scroll(0, 0);
        }

        // The curves get a frame large enough to read.
        wxBitmap bitmap(view->GetDrawingSize());
        wxMemoryDC memory(bitmap);
        wxFont font = view->GetFont();
        font.SetPointSize(10);
        memory.SetFont(font);
        FitnessPlot plot(evo->GetFitnessHistory().GetRecords());
        plot.Paint(memory, area);
        EXPECT_TRUE(area.Contains(plot.GetFrame()));
        EXPECT_GE(plot.GetFrame().GetWidth(), s.scrolled ? 400 : 1000);
        EXPECT_GE(plot.GetFrame().GetHeight(), s.scrolled ? 100 : 250);
        // Every generation of the run is on the axis, every value in the frame.
        EXPECT_LE(plot.GetGenerationAxis().min, 0.0);
        EXPECT_GE(plot.GetGenerationAxis().max, 5.0);
        for (const FitnessRecord& r : evo->GetFitnessHistory().GetRecords())
            for (float v : {r.best, r.average, r.worst})
                EXPECT_TRUE(plot.GetFrame().Contains(plot.ToPixel(r.generation, v)));
        Screenshot(4, wxString("evoview_plot_") + s.name);
    }
}

TEST_F(EvoViewGuiTest, ScreenshotsOfTheFourPages)
{
    RunEvolution();
    Resize(wxSize(800, 600));
    for (int page = 1; page <= 4; ++page)
        Screenshot(page, wxString::Format("evoview_page%d", page));

    // Page 2 with the network of a running test.
    evo->SetEvoMode(NORMAL);
    evo->SetLifetime(40);
    const wxString path = dir.File("test.pop");
    ASSERT_EQ(0, evo->GetPopulation()->SaveToDisk(path));
    mPrompt.Answer(ScriptedPrompt::FILE, path);
    ShowPage(2);
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_TEST_POP));
    ASSERT_TRUE(PumpEventsUntil([this] { return DrawPage().Find("Perceptron") != nullptr; }, 10000));
    Screenshot(2, "evoview_page2_network");
}

} // namespace
