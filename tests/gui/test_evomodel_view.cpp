// The evolution view and the painting of the driver and population panels
// (GUI tests: run under a display).
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/defs.h>
#include <wx/dcsvg.h>
#include <wx/frame.h>

#include "app/evomodel.h"
#include "app/menuids.h"
#include "app/modelsettings.h"
#include "app/register.h"
#include "exp/dummyexperiment.h"
#include "ga/individual.h"
#include "ga/population.h"
#include "ga/test_evaluation_fixtures.h"
#include "gui/evoview.h"
#include "robot/dummy.h"
#include "support/capturestatus.h"
#include "support/guitest.h"
#include "support/tempdir.h"

namespace
{
// One text drawn into an SVG file: where its box starts and whether bold.
struct DrawnText
{
    int x;
    int baseline;
    bool bold;
};

// Paints with `paint` into an SVG file and reads the texts back, by text.
std::multimap<std::string, DrawnText> DrawnTexts(const std::function<void(wxDC&)>& paint)
{
    TempDir dir;
    const wxString path = dir.File("paint.svg");
    {
        wxSVGFileDC dc(path, 400, 600);
        paint(dc);
    }
    const std::string svg = TempDir::Read(path);
    std::multimap<std::string, DrawnText> texts;
    for (size_t pos = svg.find("<text "); pos != std::string::npos; pos = svg.find("<text ", pos + 1))
    {
        const size_t close = svg.find('>', pos);
        const size_t end = svg.find("</text>", close);
        if (close == std::string::npos || end == std::string::npos)
            break;
        const std::string tag = svg.substr(pos, close - pos);
        DrawnText drawn;
        drawn.x = (int)std::stod(tag.substr(tag.find("x=\"") + 3));
        drawn.baseline = (int)std::stod(tag.substr(tag.find("y=\"") + 3));
        drawn.bold = tag.find("font-weight:700") != std::string::npos;
        texts.emplace(svg.substr(close + 1, end - close - 1), drawn);
    }
    return texts;
}

class EvoModelViewTest : public ::testing::Test
{
protected:
    EvoModelViewTest()
    {
        Register::RegisterAll();
        settings.reset(new ModelSettings(nullptr, dir.Path()));
        settings->SetRobot(new Dummy);
        settings->SetExperiment(new DummyExperiment);
        evo.reset(new EvoModel(settings.get()));
        evo->SetEvoMode(SIMULATION);
        evo->SetLifetime(1);
        evo->NewPopulation(6);
        frame = new wxFrame(nullptr, wxID_ANY, "view test", wxDefaultPosition, wxSize(500, 700));
        view = new EvoView(frame, evo.get());
        evo->SetView(view);
        frame->Show();
        PumpEventsFor(50);
    }
    ~EvoModelViewTest() override
    {
        evo->Stop();
        evo->CleanUp();
        frame->Destroy();
        WaitForDestruction(frame, 5000);
        evo.reset();
    }

    // Counts the repaint requests the view handles (the view still handles them).
    void CountUpdates()
    {
        view->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            ++updates;
            event.Skip();
        }, ID_UPDATE_VIEW);
    }

    CaptureStatus status;
    TempDir dir;
    std::unique_ptr<ModelSettings> settings;
    std::unique_ptr<EvoModel> evo;
    wxFrame* frame = nullptr;
    EvoView* view = nullptr;
    int updates = 0;
};

TEST_F(EvoModelViewTest, RepaintRequestsAreCoalescedToOnePendingEvent)
{
    CountUpdates();
    std::thread worker([this] {
        for (int i = 0; i < 10000; ++i)
            evo->NotifyView();
    });
    worker.join();
    EXPECT_TRUE(view->IsUpdatePending());
    PumpEventsFor(100);
    EXPECT_EQ(1, updates);
    EXPECT_FALSE(view->IsUpdatePending());

    // Once handled, the next request posts again.
    evo->NotifyView();
    PumpEventsFor(100);
    EXPECT_EQ(2, updates);
}

TEST_F(EvoModelViewTest, AFastRunKeepsTheGuiQueueShortAndThePaintingSafe)
{
    CountUpdates();
    evo->SetNumGenerations(20);
    evo->SetCycleTime(10); // 100 cycles per epoch, each asking for a repaint
    ASSERT_EQ(0, evo->Start());
    // Paint for real, again and again, while the worker replaces the
    // population after every generation.
    const bool finished = PumpEventsUntil(
        [&] {
            view->Refresh();
            view->Update();
            return status.Has("Evolution finished.");
        },
        60000);
    ASSERT_TRUE(finished) << status.Dump();
    PumpEventsFor(50);
    // 20 generations of 6 individuals with 2 epochs of 100 cycles asked
    // for more than 24000 repaints; the view saw a small part of them.
    EXPECT_GT(updates, 0);
    EXPECT_LT(updates, 24000 / 4);
}

TEST_F(EvoModelViewTest, TheViewTakesItselfFromTheDriverWhenDestroyed)
{
    EXPECT_EQ(view, evo->GetView());
    view->Destroy();
    PumpEventsFor(50);
    EXPECT_EQ(nullptr, evo->GetView());
    evo->NotifyView(); // nothing to post to
    view = nullptr;
}

TEST_F(EvoModelViewTest, TheDriverPanelAndThePopulationBesideIt)
{
    evo->SetNumGenerations(12);
    int widestLabel = 0;
    const auto texts = DrawnTexts([&](wxDC& dc) {
        wxPoint origin(20, 30);
        wxSize size(400, 600);
        evo->Paint(dc, origin, size);
        EXPECT_EQ(wxPoint(20, 30 + EvoModel::PANEL_HEIGHT), origin);
        EXPECT_EQ(wxSize(400, 600 - EvoModel::PANEL_HEIGHT), size);
        widestLabel = dc.GetTextExtent("# generations:").GetWidth();
    });
    ASSERT_EQ(1u, texts.count("Evolution"));
    const DrawnText title = texts.find("Evolution")->second;
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(30, title.x);
    // Baselines are the tops plus the font's ascent, the same for every row.
    const int ascent = title.baseline - (30 + 15);
    const auto at = [&](const char* text, int top) -> const DrawnText* {
        const auto range = texts.equal_range(text);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second.baseline == top + ascent)
                return &it->second;
        return nullptr;
    };
    // The driver: labels at the left, values in one column right of the
    // widest label.
    const struct
    {
        const char* label;
        const char* value;
        int top;
    } driver[] = {{"Status:", "stopped", 45},  {"Mode:", "evolution", 65}, {"# generations:", "12", 95},
                  {"# epochs:", "2", 115},     {"Lifetime:", "1", 135},    {"Cycle time:", "100", 155}};
    const DrawnText* firstValue = at("stopped", 30 + 45);
    ASSERT_NE(nullptr, firstValue);
    EXPECT_GT(firstValue->x, 30 + widestLabel);
    int rightOfDriver = 0;
    for (const auto& row : driver)
    {
        SCOPED_TRACE(row.label);
        const DrawnText* label = at(row.label, 30 + row.top);
        const DrawnText* value = at(row.value, 30 + row.top);
        ASSERT_NE(nullptr, label);
        ASSERT_NE(nullptr, value);
        EXPECT_EQ(30, label->x);
        EXPECT_FALSE(label->bold);
        EXPECT_EQ(firstValue->x, value->x);
        rightOfDriver = std::max(rightOfDriver, value->x);
    }
    // The population beside it, its values in a column of their own.
    const DrawnText* population = at("Population", 30 + 15);
    ASSERT_NE(nullptr, population);
    EXPECT_TRUE(population->bold);
    EXPECT_GT(population->x, rightOfDriver + 30);
    const DrawnText* generation = at("0", 30 + 45);
    const DrawnText* individual = at("1 of 6", 30 + 65);
    ASSERT_NE(nullptr, generation);
    ASSERT_NE(nullptr, individual);
    EXPECT_EQ(generation->x, individual->x);
    for (const char* label : {"Generation:", "Individual:", "Worst fitness:", "Best fitness:", "Average:"})
    {
        const auto found = texts.find(label);
        ASSERT_NE(texts.end(), found) << label;
        EXPECT_EQ(population->x, found->second.x) << label;
        EXPECT_LT(found->second.x, generation->x) << label;
    }
    // A population nobody evaluated has no statistics to show, and no run
    // has a folder yet.
    std::string all;
    for (const auto& t : texts)
        all += t.first + "@" + std::to_string(t.second.x) + "," + std::to_string(t.second.baseline) + " ";
    EXPECT_EQ(21u, texts.size()) << all;
}

TEST_F(EvoModelViewTest, AfterARunThePageKeepsItsResultsAndNamesItsFolder)
{
    evo->SetNumGenerations(2);
    evo->SetSeed(5);
    ASSERT_EQ(0, evo->Start());
    ASSERT_TRUE(PumpEventsUntil([&] { return status.Has("Evolution finished."); }, 30000)) << status.Dump();
    evo->CleanUp();
    const EvoModel::RunSummary summary = evo->GetRunSummary();
    ASSERT_TRUE(summary.evaluated);
    EXPECT_EQ(dir.Path(), summary.directory);
    EXPECT_EQ(1, summary.lastGeneration);
    EXPECT_EQ(dir.File(wxString::Format("best%03d.ind", (int)summary.bestGeneration)), summary.bestFile);
    EXPECT_TRUE(wxFileExists(summary.bestFile));
    const auto texts = DrawnTexts([&](wxDC& dc) {
        wxPoint origin(0, 0);
        wxSize size(600, 600);
        evo->Paint(dc, origin, size);
    });
    for (const char* text : {"Last run", "Best of run:", "Run folder:", "Best individual:"})
        EXPECT_EQ(1u, texts.count(text)) << text;
    // The fresh population for the next run is not what the page shows.
    EXPECT_EQ(0u, texts.count("Population"));
    bool folderShown = false;
    for (const auto& t : texts)
        folderShown = folderShown || wxString::FromUTF8(t.first.c_str()).Contains(wxFileName(dir.Path()).GetName());
    EXPECT_TRUE(folderShown);
}

TEST_F(EvoModelViewTest, ThePopulationPanelShowsTheStatisticsSoFar)
{
    TestContext context;
    TaggedFactory factory;
    RecordingExperiment experiment;
    context.factory = &factory;
    experiment.recordCalls = false;
    experiment.fitnessPerCycle = -1.0f;
    Population population(4, 3, false, 16);
    const unsigned tags[] = {20, 60, 40, 10};
    for (unsigned short i = 0; i < 4; ++i)
        population.SetIndividual(i, new Individual(TaggedGenome(tags[i])));

    const auto paint = [&population] {
        return DrawnTexts([&population](wxDC& dc) {
            wxPoint origin(0, 0);
            wxSize size(400, 600);
            population.Paint(dc, origin, size);
        });
    };
    // The text in the value column (right of the labels at x = 10) of the row at `top`.
    const auto value = [](const std::multimap<std::string, DrawnText>& texts, int top) {
        const int ascent = texts.find("Population")->second.baseline - 15;
        for (const auto& t : texts)
            if (t.second.x > 10 && t.second.baseline == top + ascent)
                return t.first;
        return std::string();
    };

    // While individual 2 is evaluated: two done, the mean of those two.
    std::multimap<std::string, DrawnText> during;
    experiment.onInitNN = [&](RecordingExperiment& e) {
        if (e.tags.size() == 3)
            during = paint();
    };
    ASSERT_EQ(0, population.Evaluate(&context, &experiment, false));
    EXPECT_EQ("3", value(during, 45));
    EXPECT_EQ("3 of 4", value(during, 65));
    EXPECT_EQ("0.200", value(during, 85));
    EXPECT_EQ("0.600", value(during, 105));
    EXPECT_EQ("0.400", value(during, 125));

    // Afterwards the final mean, and the position stays on the last one.
    const auto after = paint();
    EXPECT_EQ("4 of 4", value(after, 65));
    EXPECT_EQ("0.100", value(after, 85));
    EXPECT_EQ("0.600", value(after, 105));
    EXPECT_EQ("0.325", value(after, 125));
}
} // namespace
