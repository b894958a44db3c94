#ifndef MORAVEL_EVOMODEL_H
#define MORAVEL_EVOMODEL_H

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "app/fitnesshistory.h"
#include "app/irunview.h"
#include "app/paintgate.h"
#include "app/runstate.h"
#include "exp/ievolutionsettings.h"
#include "ga/ievaluationcontext.h"
#include "nn/nntypes.h"
#include "utils/iloggable.h"
#include "utils/irunnable.h"
#include "utils/observable.h"
#include "utils/xml/xmlserializable.h"

class Experiment;
class IGenOperator;
class IReproduce;
class IThread;
class Individual;
class Logger;
class ModelSettings;
class NeuralNetworkFactory;
class Population;
class wxDC;

// The evolution driver: the evolution parameters, the current population,
// the genetic operators, the reproduction method and the network factory
// (all owned). It runs one job at a time in a joinable worker thread: an
// evolution run, the test of a saved population or the test of a saved
// individual, and writes the run output into the output directory of the
// model settings. Its observers (the run log) hear once per generation.
//
// Codes: 0 success; -1 from Start and Resume when a worker already exists;
// other positive values are the thread library's codes or the codes of the
// called parts.
//
// Threads. Start, Resume, Pause, Stop, CleanUp, the loaders, the setters and
// Paint run on the GUI thread; Run and everything it calls in the worker,
// which reports only through status lines and posted events: ID_UPDATE_VIEW
// to the view, ID_EVOLUTION_STOPPED to the controller of the model settings
// at the end of every job. Pause, Stop and CleanUp wait for the worker with a
// PromptCancelScope, so a question the worker asks meanwhile gets its cancel
// answer instead of waiting for the blocked GUI thread.
//
// Painting and replacement. The view paints the driver and the population
// panel on the GUI thread while a worker may run. The GUI thread replaces
// the population only while no worker exists (the loaders and NewPopulation
// refuse otherwise). The worker replaces the population once per generation
// and deletes the objects of a test when it ends; it does both under
// mPaintMutex, which Paint holds while it reads them, so the view never
// paints a population that is being deleted. The population guards the
// statistics it paints by itself. The robot, the experiment and the network
// of the individual under evaluation, which the worker changes all the time
// (and the network it deletes after every individual), are painted only
// through PaintJobObjects: while the worker waits at one of its ContinueRun
// calls, where none of them is half-changed. Code running in the worker
// therefore calls ContinueRun only where those objects are complete.
class EvoModel : public ILoggable,
                 public Observable,
                 public IRunnable,
                 public XMLSerializable,
                 public IEvaluationContext,
                 public IEvolutionSettings
{
public:
    static const unsigned short DEFAULT_POPULATION_SIZE = 60;
    static const unsigned short DEFAULT_NUM_GENERATIONS = 200;
    static const unsigned short DEFAULT_NUM_EPOCHS = 2;
    static const unsigned int DEFAULT_LIFETIME = 40;
    static const unsigned int DEFAULT_CYCLE_TIME = 100;

    // `modelSettings` is borrowed and must outlive the driver.
    explicit EvoModel(ModelSettings* modelSettings);
    // Ends a running worker first.
    ~EvoModel() override;
    EvoModel(const EvoModel&) = delete;
    EvoModel& operator=(const EvoModel&) = delete;

    // --- jobs (GUI thread) ---
    signed char Start();
    signed char Resume();
    // 1 without a worker. Otherwise ends the worker, keeps the run's state
    // for Resume and disconnects the robot.
    signed char Pause();
    // Ends the worker and disconnects the robot; a paused run is ended by
    // posting ID_EVOLUTION_STOPPED. Returns 0.
    signed char Stop();
    // The window's answer to ID_EVOLUTION_STOPPED; nothing while paused.
    // Joins the worker, replaces the population by a fresh random one of the
    // same size, drops the observers and closes the run log.
    void CleanUp();
    bool IsRunning() const;
    bool IsPaused() const;

    // Loads a population file for a population test and starts it; 1 when
    // the file cannot be loaded. The test population is dropped again when
    // the worker cannot start.
    signed char TestPopulation(wxString& path);
    // Takes ownership of `individual` and starts its test; the individual is
    // deleted again when the worker cannot start.
    signed char TestIndividual(Individual* individual);
    // Replaces the population by the one in the file; 1 (nothing changed)
    // when it cannot be loaded or a worker exists.
    signed char LoadPopulation(wxString path);
    // Replaces the population by `size` random individuals of generation 0
    // (refused while a worker exists). Such a population is drawn again from
    // the seed by the worker when the next run starts, so that a run depends
    // on its seed alone; a loaded population is kept as loaded.
    void NewPopulation(unsigned short size);
    // Makes the next Start continue an interrupted run from its files
    // instead of starting a new one: `population` (owned from now on) is the
    // last complete population of the run, `state` the run's state file.
    // That run keeps its files: no new settings file and no "000.pop" are
    // written, the run log is appended to, and once the robot is connected
    // the random numbers go on from the state recorded for the population's
    // generation. False (nothing changed) while a worker exists or when the
    // state holds nothing for that generation.
    bool PrepareContinuation(Population* population, const RunState& state);
    // The name of the settings file every new run saves into its output
    // directory (the settings it ran with, for a rerun or a resumption).
    static const char* const SETTINGS_FILE_NAME;

    // Whether the next run draws its generation-0 population from its seed
    // (false for a population loaded from a file).
    bool DrawsPopulationAtStart() const { return mDrawPopulationAtStart; }
    // Connects the experiment's robot and lets the experiment initialise it.
    signed char InitRobot(Experiment* experiment);
    // Takes ownership of `operators` (an array made with new[], may be null
    // when `count` is 0) and of each operator in it.
    void SetGenOperators(unsigned char count, IGenOperator** operators);
    // Installs the factory of `type` when it differs from the current one
    // (a type that is not available keeps the current factory, with a
    // status line). Unless `loading`, the network is then configured
    // interactively and the genome length checked.
    void SetNNFactoryByType(NeuralNetworkType type, bool loading = false);
    void ConfigGenomeEncoding();
    // Replaces the population by a random one of the same size when its
    // genomes no longer have the factory's genome length.
    void OnGenomeLengthChanged();

    // Draws the driver panel and beside it the population panel (the test
    // population during a population test), or after a run the results of
    // that run; below them the run's folder and its best individual. Values
    // stand in a column right of their widest label. Moves `origin` below
    // what it drew (by PANEL_HEIGHT) and reduces `size` accordingly.
    void Paint(wxDC& dc, wxPoint& origin, wxSize& size);
    // The room Paint takes at most (at the default font size).
    static constexpr int PANEL_HEIGHT = 235;
    static constexpr int PANEL_WIDTH = 560;

    // What the evolution page shows of the current run, or of the last one
    // until the next run starts.
    struct RunSummary
    {
        // Where the run writes its files; empty before the first run.
        wxString directory;
        // At least one generation has been evaluated; the values below are
        // valid only then.
        bool evaluated = false;
        unsigned short lastGeneration = 0;
        float lastBest = 0.0f;
        float lastAverage = 0.0f;
        float lastWorst = 0.0f;
        unsigned short bestGeneration = 0;
        float bestFitness = 0.0f;
        // The individual file of the best of the run.
        wxString bestFile;
    };
    RunSummary GetRunSummary() const;
    // The generation being evaluated by a running evolution (or the last
    // one evaluated). Safe from any thread.
    unsigned short GetGenerationInProgress() const { return mGenerationInProgress.load(); }

    // --- for the view (GUI thread) ---
    // Runs `paint`, which may read the robot, the experiment and its
    // network, at a moment when the worker cannot change them: at once while
    // no job runs, else while the worker waits at its next ContinueRun.
    // False (without running `paint`) when the worker does not get there
    // within PAINT_WAIT_MS. `paint` must not call this again.
    bool PaintJobObjects(const std::function<void()>& paint);
    static const int PAINT_WAIT_MS = 50;
    // Sets the interrupt of the population under test (1 previous, 2 next
    // individual); false while no population test runs.
    bool SetTestInterrupt(signed char interrupt);
    // The best, average and worst fitness of every generation of the
    // current run, or of the last one (cleared when a run starts that does
    // not resume a paused one).
    const FitnessHistory& GetFitnessHistory() const { return mFitnessHistory; }

    // --- IEvaluationContext ---
    unsigned int GetLifetime() override { return mLifetime; }
    unsigned int GetCycleTime() override { return mCycleTime; }
    unsigned short GetNumEpochs() override { return mNumEpochs; }
    EvoMode GetEvoMode() override { return mEvoMode; }
    NeuralNetworkFactory* GetNNFactory() override { return mNNFactory.get(); }
    // In the worker: true until it is asked to end. On other threads: true
    // while a worker exists that has not been asked to end.
    bool ContinueRun() override;
    // Posts ID_UPDATE_VIEW to the view unless one is still pending there.
    // Safe from any thread.
    void NotifyView() override;

    // --- IRunnable: the worker's body ---
    void Run() override;

    // --- ILoggable: the run log ---
    void StartLog(Logger* logger) override;
    void Log(Logger* logger) override;
    void EndLog(Logger* logger) override;

    // --- settings file: "evomodel" with the factory as its child ---
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    void SaveChilds(XMLSaver* saver) override;
    wxString GetXMLName() override;
    void SetParentName(const wxString& name) override;
    virtual wxString GetShortXMLName();
    static wxString GetStaticXMLType() { return "evomodel"; }

    // --- accessors; the setters do not notify ---
    // The view (borrowed). Set it to null before the view is destroyed;
    // once SetView has returned, the worker no longer posts to the old view.
    void SetView(IRunView* view);
    IRunView* GetView();
    void SetEvoMode(EvoMode mode) { mEvoMode = mode; }
    unsigned int GetSeed() const { return mSeed; }
    void SetSeed(unsigned int seed) { mSeed = seed; }
    unsigned short GetNumGenerations() const { return mNumGenerations; }
    void SetNumGenerations(unsigned short numGenerations) override { mNumGenerations = numGenerations; }
    void SetNumEpochs(unsigned short numEpochs) override { mNumEpochs = numEpochs; }
    void SetLifetime(unsigned int lifetime) override { mLifetime = lifetime; }
    void SetCycleTime(unsigned int cycleTime) override { mCycleTime = cycleTime; }
    // The evolution mode as its number (0 normal, 1 simulation, 2 embedded);
    // other values keep the current mode.
    void SetEvoModeValue(int mode) override
    {
        if (mode >= NORMAL && mode <= EMBEDDED_NN)
            mEvoMode = (EvoMode)mode;
    }
    IReproduce* GetReproduce() const { return mReproduce.get(); }
    // Takes ownership; null is ignored.
    void SetReproduce(IReproduce* reproduce);
    unsigned char GetNumGenOperators() const { return (unsigned char)mGenOperators.size(); }
    // Null beyond the operators.
    IGenOperator* GetGenOperator(unsigned char i) const;
    Population* GetPopulation() const { return mPopulation.get(); }
    Population* GetTestPopulation() const { return mTestPopulation.get(); }
    ModelSettings* GetModelSettings() const { return mModelSettings; }
    void SetModelSettings(ModelSettings* modelSettings) { mModelSettings = modelSettings; }

    // The one driver while it exists (null otherwise).
    static EvoModel* GetCurrentEvoModel();

private:
    // The three jobs of the worker.
    void Evolve();
    void TestPopulation();
    void TestIndividual();

    // Creates and runs the worker; the thread library's code.
    signed char StartWorker();
    // Asks the worker to end and waits for it (with the prompt hand-over);
    // the thread object stays recorded.
    void EndWorker();
    // Tells the controller that the job has ended.
    void PostEvolutionStopped();
    // Replaces the population on the GUI thread; false while a worker exists.
    bool ReplacePopulation(Population* population);
    // A new run: draws the random generation-0 population from the seed
    // just applied (worker thread).
    void DrawStartPopulation();
    // Records the generation just evaluated in the run summary (worker).
    void RecordGeneration(unsigned short generation, const wxString& bestFile, bool bestSaved);
    // Draws label/value rows from `top` on, the values at `valueX`.
    static void DrawRows(wxDC& dc, int x, int valueX, int top, const wxString* labels, const wxString* values,
                         int count);
    void DisconnectRobot();
    wxString OutputFile(const wxString& name) const;
    // A file of the run that could not be written ends the run, since the
    // run's files would no longer tell what happened: with a non-empty
    // `failure` (" \"path\" (reason)") writes the fatal error line and
    // returns true.
    bool EndRunOnWriteFailure(const wxString& failure);

    std::atomic<EvoMode> mEvoMode;
    unsigned int mSeed;
    bool mIsPaused;
    bool mResume;
    unsigned short mNumGenerations;
    // Changed by the individual test in the worker while the view shows it.
    std::atomic<unsigned short> mNumEpochs;
    unsigned int mLifetime;
    unsigned int mCycleTime;
    std::unique_ptr<Population> mPopulation;
    std::vector<std::unique_ptr<IGenOperator>> mGenOperators;
    std::unique_ptr<IReproduce> mReproduce;
    std::unique_ptr<NeuralNetworkFactory> mNNFactory;
    ModelSettings* mModelSettings;
    std::unique_ptr<Population> mTestPopulation;
    std::unique_ptr<Individual> mTestIndividual;
    IRunView* mEvoView;
    std::unique_ptr<IThread> mThread;
    // Set when the worker is asked to end, for ContinueRun on other threads.
    std::atomic<bool> mEndRequested;
    std::unique_ptr<Logger> mLogger;
    std::unique_ptr<Logger> mPopLogger;

    // Guards the population and test objects the worker replaces against Paint.
    mutable std::mutex mPaintMutex;
    // Guards mEvoView against NotifyView on the worker.
    std::mutex mViewMutex;
    // Whether mEvoView is set (written under mViewMutex), so that the
    // worker's NotifyView of every cycle takes no lock without a view.
    std::atomic<bool> mHasView{false};
    // Holds the worker at ContinueRun while the view paints the job's objects.
    PaintGate mPaintGate;
    FitnessHistory mFitnessHistory;
    // A random population (not loaded by the user) is drawn again at the
    // start of the next run. GUI thread, and the worker at its start.
    bool mDrawPopulationAtStart;
    std::atomic<unsigned short> mGenerationInProgress;
    // The random-number state at the start of every generation of the run.
    RunState mRunState;
    // The next Start continues a run from its files (PrepareContinuation).
    bool mContinueFromFiles;
    // Guarded by mPaintMutex.
    RunSummary mRunSummary;

    static std::atomic<EvoModel*> mCurEvoModel;
};

#endif
