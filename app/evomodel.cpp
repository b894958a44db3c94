/*
 * Runs evolution and test jobs on a worker thread and keeps the population, operators and network
 * factory they use. Start, Resume, Pause, Stop and CleanUp control the worker from outside; Run
 * chooses between Evolve and the two tests, which poll ContinueRun to learn that they should end.
 * The worker swaps populations and updates the run summary under mPaintMutex, which Paint also
 * holds. The thread object outlives a finished worker until Pause or CleanUp releases it, and
 * until then no new job starts and the population can't be replaced from outside. Load and
 * SaveSelf exchange the parameters with the settings file.
 */
#include "app/evomodel.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <limits>
#include <string>

#include <wx/dc.h>
#include <wx/event.h>
#include <wx/control.h>
#include <wx/font.h>

#include "app/menuids.h"
#include "app/modelsettings.h"
#include "app/settingsfile.h"
#include "exp/experiment.h"
#include "ga/crossover.h"
#include "ga/genome.h"
#include "ga/individual.h"
#include "ga/mutation.h"
#include "ga/population.h"
#include "ga/truncation.h"
#include "nn/neuralnetworkfactory.h"
#include "nn/perceptron/perceptronfactory.h"
#include "nn/picsigmoid/picsigmnnfactory.h"
#include "nn/picspiking/picnnfactory.h"
#include "nn/sigmoid/sigmoidnnfactory.h"
#include "nn/spiking/spikingnnfactory.h"
#include "robot/robot.h"
#include "utils/filewriter.h"
#include "utils/ithread.h"
#include "utils/logger.h"
#include "utils/prompt.h"
#include "utils/randomtools.h"
#include "utils/statusline.h"
#include "utils/textappend.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"
#include "utils/xml/xmlloader.h"
#include "utils/xml/xmlsaver.h"

// Set by the newest model's constructor, and cleared by a destructor only if it still points to
// that model.
std::atomic<EvoModel*> EvoModel::mCurEvoModel{nullptr};
const char* const EvoModel::SETTINGS_FILE_NAME = "settings.iconf";

namespace
{
// The factory of `type`, or none for a type this program does not have.
NeuralNetworkFactory* CreateFactory(NeuralNetworkType type, ModelSettings* modelSettings)
{
    // The caller owns the new factory and must handle null, as SetNNFactoryByType does by keeping
    // the one it has.
    switch (type)
    {
    case NN_PERCEPTRON:
        return new PerceptronFactory(modelSettings);
    case NN_SIGMOID:
        return new SigmoidNNFactory(modelSettings);
    case NN_SPIKING:
        return new SpikingNNFactory(modelSettings);
    case NN_PIC:
        return new PicNNFactory(modelSettings);
    case NN_PIC_SIGM:
        return new PicSigmNNFactory(modelSettings);
    default:
        return nullptr;
    }
}

// Reads the integer attribute `name` into `value` when it lies in
// [min, max]. A missing attribute or a value outside the range keeps
// `value` (with a status line) and gives false.
bool ReadRanged(XMLElement* element, const char* name, long min, long max, long& value)
{
    // Callers put the current setting into `value` first, so that the status line names the value
    // that is really kept.
    long number = 0;
    if (!element->ReadLong(name, number))
    {
        XMLElement::ReportMissing(element, name);
        return false;
    }
    if (number < min || number > max)
    {
        StatusLine(wxString::Format("EvoModel - Invalid value %ld for attribute %s (an integer from %ld to %ld), "
                                    "keeping %ld.",
                                    number, name, min, max, value));
        return false;
    }
    value = number;
    return true;
}

// The fatal error line of a job whose evaluation ended with the positive
// `code`: a lost link says so, any other code gets `message`.
void ReportEvaluationFailure(const wxString& message, signed char code)
{
    if (code == Individual::ERR_LINK_LOST)
        StatusLineErr("Fatal error: lost connection to robot.", code);
    else
        StatusLineErr(message, code);
}

// `prefix`, then `number` with at least `width` digits (zeros in front),
// then `suffix`: the file names and lines of every generation, built
// without wxString::Format.
std::string Numbered(const char* prefix, unsigned number, size_t width, const char* suffix)
{
    std::string digits;
    AppendUnsigned(digits, number);
    std::string text(prefix);
    // The check also protects the subtraction, which is unsigned and would wrap for numbers longer
    // than `width`. With width 3, 7 becomes "007" and 1234 stays "1234".
    if (digits.size() < width)
        text.append(width - digits.size(), '0');
    return text + digits + suffix;
}

// Syncs the directory of `path` when it goes out of scope, for the files
// committed there with SYNC_DATA meanwhile.
class DirectorySync
{
public:
    explicit DirectorySync(const wxString& path) : mPath(path) {}
    // Working from the destructor covers every way out of the scope, including the breaks in
    // Evolve's loop.
    ~DirectorySync() { ReplacingFile::SyncDirectoryOf(mPath); }
    DirectorySync(const DirectorySync&) = delete;
    DirectorySync& operator=(const DirectorySync&) = delete;

private:
    wxString mPath;
};

// Reads a "0"/"1" switch; a missing attribute keeps `value`.
void ReadSwitch(XMLElement* element, const char* name, bool& value)
{
    wxString text;
    if (!element->ReadString(name, text))
    {
        XMLElement::ReportMissing(element, name);
        return;
    }
    // Anything but "1" switches off, so "true" or an empty value gives false.
    value = text == "1";
}
} // namespace

EvoModel::EvoModel(ModelSettings* modelSettings)
    : mEvoMode(NORMAL),
      mSeed((unsigned int)time(nullptr)),
      mIsPaused(false),
      mResume(false),
      mNumGenerations(DEFAULT_NUM_GENERATIONS),
      mNumEpochs(DEFAULT_NUM_EPOCHS),
      mLifetime(DEFAULT_LIFETIME),
      mCycleTime(DEFAULT_CYCLE_TIME),
      mReproduce(new Truncation(Truncation::DEFAULT_NUM_CHILDREN)),
      mNNFactory(new PerceptronFactory(modelSettings)),
      mModelSettings(modelSettings),
      mEvoView(nullptr),
      mEndRequested(false),
      mDrawPopulationAtStart(true),
      mGenerationInProgress(0),
      mContinueFromFiles(false)
{
    // Needs mNNFactory, which decides the genome length. This population gives the model something
    // to show and size; a new run draws its own after seeding unless one was loaded.
    mPopulation.reset(new Population(DEFAULT_POPULATION_SIZE, 0, true, mNNFactory->GetGenomeLength()));
    mGenOperators.emplace_back(new Crossover(Crossover::DEFAULT_RATE));
    mGenOperators.emplace_back(new Mutation(Mutation::DEFAULT_RATE));
    mCurEvoModel = this;
    IEvolutionSettings::SetCurrent(this);
}

EvoModel::~EvoModel()
{
    // The worker uses nearly all members, so it has to end before any of them is taken apart.
    if (mThread)
    {
        EndWorker();
        mThread.reset();
    }
    // Observers are detached before the loggers are destroyed, so that neither the population nor
    // this model keeps a pointer to a deleted logger.
    if (mPopLogger && mPopulation)
        mPopulation->DeleteObserver(mPopLogger.get());
    mPopLogger.reset();
    DeleteObservers();
    mLogger.reset();
    // compare_exchange_strong writes to its first argument when the comparison fails, hence the
    // local copy. The pointer is cleared only if no later model has replaced it.
    EvoModel* self = this;
    mCurEvoModel.compare_exchange_strong(self, nullptr);
    if (IEvolutionSettings::GetCurrent() == this)
        IEvolutionSettings::SetCurrent(nullptr);
}

EvoModel* EvoModel::GetCurrentEvoModel()
{
    return mCurEvoModel.load();
}

// --- jobs ---

signed char EvoModel::StartWorker()
{
    // Cleared before the worker exists. A request left from the previous job would make
    // ContinueRun return false at once and end the new one.
    mEndRequested = false;
    return StartGatedWorker(mThread, this, mPaintGate);
}

void EvoModel::EndWorker()
{
    if (!mThread)
        return;
    // Set before the thread is asked to end, so that ContinueRun already returns false for callers
    // on other threads.
    mEndRequested = true;
    PromptCancelScope cancelQuestions;
    // Delete sets the end request and waits for a running worker; Wait then
    // also joins a worker that had already ended by itself (and does
    // nothing for one that is joined already).
    mThread->Delete();
    mThread->Wait();
}

signed char EvoModel::Start()
{
    // A worker that has finished by itself still counts here: -1 is returned until Pause or
    // CleanUp has released the thread object.
    if (mThread)
        return -1;
    mResume = false;
    return StartWorker();
}

signed char EvoModel::Resume()
{
    if (mThread)
        return -1;
    // Tells Evolve to skip the whole setup of a new run (seeding, summary, run log, first files)
    // and to evaluate the current generation as a continued one.
    mResume = true;
    const signed char code = StartWorker();
    // If the worker can't be started, the model stays paused and Resume can be tried again.
    if (code == 0)
        mIsPaused = false;
    return code;
}

signed char EvoModel::Pause()
{
    if (!mThread)
        return 1;
    // The population and the run log survive this: Evolve sees the end request and leaves mLogger
    // open for Resume.
    EndWorker();
    mThread.reset();
    DisconnectRobot();
    mIsPaused = true;
    NotifyView();
    return 0;
}

// With a worker, the job itself posts the stopped event as it ends. A paused run has no worker, so
// the event is posted from here. The thread object stays in place; CleanUp releases it.
signed char EvoModel::Stop()
{
    if (mThread)
    {
        EndWorker();
        DisconnectRobot();
    }
    else if (mIsPaused)
    {
        mIsPaused = false;
        PostEvolutionStopped();
    }
    return 0;
}

void EvoModel::CleanUp()
{
    // The worker posts the stopped event when it ends for a pause too. Cleaning up then would
    // throw away the population and log that Resume needs.
    if (mIsPaused)
        return;
    // The worker ends before anything it might still use is replaced.
    if (mThread)
    {
        EndWorker();
        DisconnectRobot();
        // Must come before NewPopulation, because ReplacePopulation refuses while a thread object
        // exists.
        mThread.reset();
    }
    NewPopulation(mPopulation ? mPopulation->GetSize() : DEFAULT_POPULATION_SIZE);
    DeleteObservers();
    mLogger.reset();
    NotifyView();
    StatusLine("Stopped evolution.");
}

bool EvoModel::IsRunning() const
{
    // True as long as the thread object exists, even if its worker has already ended.
    return mThread != nullptr;
}

bool EvoModel::IsPaused() const
{
    return mIsPaused;
}

bool EvoModel::ContinueRun()
{
    IThread* thread = mThread.get();
    if (!thread || mEndRequested)
        return false;
    // Only the worker itself passes through the paint gate and asks its thread whether to go on.
    // Other threads just learn whether a job exists that hasn't been told to end.
    if (wxThread::This() == thread)
    {
        // The view may paint the job's objects now.
        mPaintGate.Checkpoint();
        return thread->Proceed();
    }
    return true;
}

void EvoModel::Run()
{
    // A test object that is set decides the job. Each test deletes its object when it ends, so
    // that the next Run goes back to evolving.
    if (mTestPopulation)
        TestPopulation();
    else if (mTestIndividual)
        TestIndividual();
    else
        Evolve();
    // The last step of a job: from here on, painting no longer has to wait for a worker's
    // checkpoint.
    mPaintGate.SetWorkerActive(false);
}

void EvoModel::PostEvolutionStopped()
{
    wxEvtHandler* controller = mModelSettings ? mModelSettings->GetController() : nullptr;
    // Queued rather than called directly, so that the controller handles it in its own event loop
    // and not on the worker.
    if (controller)
        wxQueueEvent(controller, new wxCommandEvent(wxEVT_MENU, ID_EVOLUTION_STOPPED));
}

void EvoModel::DisconnectRobot()
{
    Robot* robot = mModelSettings ? mModelSettings->GetRobot() : nullptr;
    if (robot)
        robot->Disconnect();
}

wxString EvoModel::OutputFile(const wxString& name) const
{
    return (mModelSettings ? mModelSettings->GetOutputDirectory() : wxString(".")) + "/" + name;
}

signed char EvoModel::InitRobot(Experiment* experiment)
{
    // Returns 1 without an experiment or robot, the robot's code if connecting fails, and
    // otherwise the code of the experiment's own setup. Zero means ready.
    Robot* robot = experiment ? experiment->GetRobot() : nullptr;
    if (!robot)
        return 1;
    const signed char code = robot->AttemptConnect();
    if (code != 0)
        return code;
    return experiment->InitRobot();
}

// The evolution job. A new run seeds the generator and writes its first files, a continued run
// takes both population and random state from its files, and a resumed run skips the setup. The
// loop then evaluates, logs, saves the best individual, breeds and saves the next population.
// Every way out posts the stopped event, which the controller waits for.
void EvoModel::Evolve()
{
    Experiment* experiment = mModelSettings ? mModelSettings->GetExperiment() : nullptr;
    Robot* robot = mModelSettings ? mModelSettings->GetRobot() : nullptr;
    if (!experiment || !robot)
    {
        StatusLine("EvoModel - Can't evolve without a robot and an experiment.");
        NotifyView();
        PostEvolutionStopped();
        return;
    }
    experiment->SetRobot(robot);
    unsigned short generation = mPopulation->GetCurGeneration();

    // A run continued from its files (not a paused one) goes on from the
    // population and the random-number state it had saved.
    const bool continuing = mContinueFromFiles && !mResume;
    // Cleared at once, so that the flag serves one run and a later start is a new run again.
    mContinueFromFiles = false;
    if (!mResume)
    {
        // A new run draws a new fitness curve.
        mFitnessHistory.Clear();
        if (!continuing)
        {
            // Must come before DrawStartPopulation and before any other random number of the run;
            // the same seed then gives the same start population.
            RandomTools::Init(mSeed);
            mRunState.Clear();
            // Drawn here, after seeding, so that the seed alone decides the
            // run: whatever the GUI thread drew before, in the window or in
            // a batch.
            if (mDrawPopulationAtStart)
                DrawStartPopulation();
        }
        // Read again because DrawStartPopulation may have put another population in place.
        generation = mPopulation->GetCurGeneration();
        {
            std::lock_guard<std::mutex> lock(mPaintMutex);
            mRunSummary = RunSummary();
            mRunSummary.directory = mModelSettings->GetOutputDirectory();
        }
        // The old logger has to leave the observer list before reset deletes it.
        if (mLogger)
            DeleteObserver(mLogger.get());
        mLogger.reset(new Logger(OutputFile("evorun.log"), this));
        AddObserver(mLogger.get());
        // Checked before the robot is connected, so a run that can't write its log ends with
        // nothing to disconnect.
        if (EndRunOnWriteFailure(mLogger->GetFailure()))
        {
            PostEvolutionStopped();
            return;
        }
        // The settings the run starts with stay beside its files, for a
        // rerun or for continuing it after an interruption.
        const wxString settingsFile = OutputFile(SETTINGS_FILE_NAME);
        if (!continuing && !SettingsFile::Save(settingsFile, mModelSettings, this, true))
        {
            EndRunOnWriteFailure(QuotedPath(settingsFile));
            PostEvolutionStopped();
            return;
        }
        // A loaded population of a later generation isn't saved again, and a continued run already
        // has its files.
        if (!continuing && generation == 0)
        {
            const signed char code = mPopulation->SaveToDisk(OutputFile("000.pop"));
            if (code != 0)
            {
                StatusLineErr("Fatal error during saving of initial population.", code);
                PostEvolutionStopped();
                return;
            }
        }
    }

    signed char code = InitRobot(experiment);
    if (code != 0)
    {
        StatusLineErr("Fatal error: couldn't initialize robot.", code);
        PostEvolutionStopped();
        return;
    }
    // After connecting, as the interrupted run had done before this
    // generation began.
    unsigned long randomState = 0;
    // Connecting may use up random numbers, so the saved state is set after it. If the state for
    // this generation isn't found, the generator stays as it is.
    if (continuing && mRunState.Find(generation, randomState))
        RandomTools::SetState(randomState);

    // The generation whose random-number state was saved with the previous
    // generation's files (none yet).
    int stateSavedFor = -1;
    // With mNumGenerations 3, generations 0, 1 and 2 are evaluated. A population loaded at
    // generation 3 or later evaluates nothing and the run ends at once.
    while (generation < mNumGenerations)
    {
        mGenerationInProgress = generation;
        StatusLinePlain(Numbered("Starting evaluation of generation ", generation, 0, "."));
        mPopulation->SetNumEpochs(mNumEpochs);
        // The random numbers at the start of a generation are what a
        // continuation from its population file needs (a paused run resumes
        // in the middle of one and keeps the state it has).
        if (!mResume && stateSavedFor != (int)generation)
        {
            mRunState.Record(generation, RandomTools::GetState());
            if (EndRunOnWriteFailure(mRunState.Save(OutputFile(RunState::FILE_NAME))))
                break;
        }
        // One line per individual, written out with the header when the
        // generation ends (or before a question): a crash loses at most this
        // generation's lines.
        mPopLogger.reset(
            new Logger(OutputFile(Numbered("generation", generation, 0, ".log")), mPopulation.get(), true));
        mPopulation->AddObserver(mPopLogger.get());

        code = mPopulation->Evaluate(this, experiment, mResume);
        // Detached before the logger is destroyed, because the population outlives it.
        mPopulation->DeleteObserver(mPopLogger.get());
        mPopLogger->Close();
        // Read after Close, so that a failure while the last lines are written out is included,
        // and before reset deletes the logger.
        const wxString generationLogFailure = mPopLogger->GetFailure();
        mPopLogger.reset();
        if (code != 0)
        {
            // A negative code is a request to end, not an error.
            if (code > 0)
                ReportEvaluationFailure("Fatal error during evaluation of population.", code);
            break;
        }
        wxString genomeLogFailure;
        mNNFactory->TakeLogFailure(genomeLogFailure);
        // Evaluated into a variable first, so that both failures get their status line; a single
        // || would skip the second report.
        const bool generationLogFailed = EndRunOnWriteFailure(generationLogFailure);
        if (EndRunOnWriteFailure(genomeLogFailure) || generationLogFailed)
            break;

        std::string averages("Average fitness: ");
        AppendDecimals(averages, (double)mPopulation->GetAvgFitness(), 3);
        averages += ", max fitness: ";
        AppendDecimals(averages, (double)mPopulation->GetMaxFitness(), 3);
        StatusLinePlain(averages + ".");
        const float worst = mPopulation->GetWorstFitness();
        // Without a worst fitness the population returns a limit value. The history gets NaN
        // instead, so that the limit isn't taken for a real result.
        mFitnessHistory.Append(generation, mPopulation->GetMaxFitness(), mPopulation->GetAvgFitness(),
                               worst < Population::NO_WORST_FITNESS ? worst
                                                                    : std::numeric_limits<float>::quiet_NaN());
        // The resumption covers the interrupted generation only; the following ones are evaluated
        // from their beginning and record their random state again.
        mResume = false;
        SetChanged();
        // The run log is one of the observers and writes its line for this generation now, which
        // is why its failure is checked right after.
        NotifyObservers();
        if (EndRunOnWriteFailure(mLogger ? mLogger->GetFailure() : wxString()))
            break;

        // The generation's files (its best individual, the next population
        // and the random numbers the next generation starts with) are each
        // synced before they replace anything, and their directory once
        // when this generation's turn ends, however it ends.
        const wxString bestFile = OutputFile(Numbered("best", generation, 3, ".ind"));
        const DirectorySync syncDirectory(bestFile);
        code = mPopulation->SaveBestIndividual(bestFile, ReplacingFile::SYNC_DATA);
        if (code != 0)
        {
            StatusLineErr("Couldn't save best individual!", code);
            // The generation still counts in the summary, but without a file name, so that the
            // display doesn't point to a file that wasn't written.
            RecordGeneration(generation, bestFile, false);
            EndRunOnWriteFailure(QuotedPath(bestFile));
            break;
        }
        RecordGeneration(generation, bestFile, true);

        // A stop or pause takes effect here, between saving the best individual and breeding; the
        // current population stays in place.
        if (!ContinueRun())
        {
            StatusLine("Evolution interrupted.");
            break;
        }

        StatusLine("Evaluation done, creating next population.");
        std::unique_ptr<Population> next(mReproduce->Reproduce(mPopulation.get()));
        if (!next)
        {
            StatusLine("Fatal error during reproduction.");
            break;
        }
        // Borrowed pointers in the order the operators are applied; mGenOperators keeps owning
        // them.
        std::vector<IGenOperator*> operators;
        for (const std::unique_ptr<IGenOperator>& op : mGenOperators)
            operators.push_back(op.get());
        code = next->ApplyOperators(operators.data(), (unsigned char)operators.size());
        if (code != 0)
        {
            StatusLineErr("Fatal error during appliance of genetic operators.", code);
            break;
        }

        // Elitism, after the operators so that the copy stays unchanged: the
        // previous best replaces a random individual and carries its lineage.
        Individual* best = mPopulation->GetBestIndividual();
        if (best && best->GetGenome() && next->GetSize() > 0)
        {
            const unsigned short slot = RandomTools::RandInt16(next->GetSize());
            Individual* replaced = next->GetIndividual(slot);
            // The copy takes over the population and individual numbers of the one it replaces, so
            // that it fits its new slot. Minus one stands in when there is no genome to take them
            // from.
            const Genome* replacedGenome = replaced ? replaced->GetGenome() : nullptr;
            const short populationNum = replacedGenome ? replacedGenome->GetPopulationNum() : -1;
            const short individualNum = replacedGenome ? replacedGenome->GetIndividualNum() : -1;
            next->SetIndividual(slot, new Individual(new Genome(best->GetGenome(), populationNum, individualNum)));
            // SetIndividual doesn't delete the previous occupant, so that happens here, after the
            // slot holds the copy.
            delete replaced;
        }

        {
            std::lock_guard<std::mutex> lock(mPaintMutex);
            // Only the swap needs the lock. The old population ends up in `next` and is deleted
            // after the lock is released, so painting isn't held up by it.
            mPopulation.swap(next);
        }
        next.reset();

        // The name comes from the new population's own generation number, at least three digits
        // wide, for example "004.pop".
        code = mPopulation->SaveToDisk(
            OutputFile(Numbered("", mPopulation->GetCurGeneration(), 3, ".pop")), ReplacingFile::SYNC_DATA);
        if (code != 0)
        {
            StatusLineErr("Fatal error during saving of population.", code);
            break;
        }
        // Nothing draws a random number before the next evaluation begins.
        if (generation + 1 < mNumGenerations)
        {
            mRunState.Record(generation + 1, RandomTools::GetState());
            stateSavedFor = generation + 1;
            if (EndRunOnWriteFailure(mRunState.Save(OutputFile(RunState::FILE_NAME), ReplacingFile::SYNC_DATA)))
                break;
        }

        NotifyView();
        iYield();
        generation = generation + 1;
    }

    // A run that was asked to end keeps its run log for a resumption.
    if (ContinueRun())
    {
        DisconnectRobot();
        DeleteObservers();
        if (mLogger)
        {
            // Remembers whether the log had failed before, so that Close reports a new failure but
            // doesn't repeat an old one.
            const bool reported = mLogger->HasFailed();
            if (!mLogger->Close() && !reported)
                EndRunOnWriteFailure(mLogger->GetFailure());
        }
        mLogger.reset();
        StatusLine("Evolution finished.");
    }
    NotifyView();
    PostEvolutionStopped();
}

bool EvoModel::EndRunOnWriteFailure(const wxString& failure)
{
    // An empty text means no failure. The method only reports; the caller must act on true by
    // leaving. `failure` brings its own leading space, as QuotedPath gives it, so the message has
    // none before it.
    if (failure.empty())
        return false;
    StatusLineErr("Fatal error: couldn't write" + failure + ".", 1);
    return true;
}

void EvoModel::TestPopulation()
{
    StatusLine("Starting population test.");
    // Seeding at the start of each test makes its random numbers depend on the seed alone, not on
    // what ran before.
    RandomTools::Init(mSeed);
    Experiment* experiment = mModelSettings ? mModelSettings->GetExperiment() : nullptr;
    Robot* robot = mModelSettings ? mModelSettings->GetRobot() : nullptr;
    if (experiment)
        experiment->SetRobot(robot);
    signed char code = InitRobot(experiment);
    if (code != 0)
    {
        StatusLineErr("Fatal error: couldn't initialize robot.", code);
    }
    else
    {
        code = mTestPopulation->Test(this, experiment);
        // A negative code means the test was asked to end and isn't reported as an error.
        if (code > 0)
            ReportEvaluationFailure("Fatal error while testing population.", code);
        DisconnectRobot();
    }
    {
        std::lock_guard<std::mutex> lock(mPaintMutex);
        // Deleted under the lock, because Paint and SetTestInterrupt use the test population from
        // other threads. Clearing it also makes the next Run evolve again.
        mTestPopulation.reset();
    }
    NotifyView();
    PostEvolutionStopped();
}

void EvoModel::TestIndividual()
{
    StatusLine("Starting individual test.");
    RandomTools::Init(mSeed);
    Experiment* experiment = mModelSettings ? mModelSettings->GetExperiment() : nullptr;
    Robot* robot = mModelSettings ? mModelSettings->GetRobot() : nullptr;
    if (experiment)
        experiment->SetRobot(robot);
    signed char code = InitRobot(experiment);
    if (code != 0)
    {
        StatusLineErr("Fatal error: couldn't initialize robot.", code);
    }
    else
    {
        const unsigned short numEpochs = mNumEpochs;
        // Each test is a single epoch, so the loop can report one fitness per test. The configured
        // number is put back after the loop.
        mNumEpochs = 1;
        unsigned int tests = 0;
        float best = 0.0f;
        float worst = 10000000.0f;
        float sum = 0.0f;
        // Repeats the same individual until the user ends the job or an error shows that going on
        // is pointless.
        while (ContinueRun())
        {
            StatusLine(wxString::Format("Test %d", (int)(tests + 1)));
            // The first test writes "neural01.log". A failed test doesn't raise `tests`, so the
            // next attempt uses the same number and file name.
            wxString activityFile = OutputFile(wxString::Format("neural%02d.log", (int)(tests + 1)));
            code = mTestIndividual->Evaluate(this, experiment, nullptr, &activityFile);
            if (code > 0)
                ReportEvaluationFailure("Fatal error during test.", code);
            // No network, no embedded interface, settings that allow no
            // epoch, an activity file that cannot be written or a lost
            // link: every further test would fail the same way at once.
            if (code >= 10 && code <= Individual::ERR_LINK_LOST)
                break;
            if (code != 0)
                continue;
            ++tests;
            const float fitness = mTestIndividual->GetFitness();
            if (fitness > best)
                best = fitness;
            if (fitness < worst)
                worst = fitness;
            sum += fitness;
        }
        StatusLine(wxString::Format("Completed %d tests.", (int)tests));
        // NaN avoids a division by zero when no test was completed. Fitness values of 2, 3 and 6
        // give 11 / 3, shown as 3.667.
        const double average = tests > 0 ? (double)sum / tests : std::numeric_limits<double>::quiet_NaN();
        StatusLine(wxString::Format("Average fitness: %.3f, worst fitness: %.3f, best fitness: %.3f", average,
                                    (double)worst, (double)best));
        mNumEpochs = numEpochs;
    }
    {
        std::lock_guard<std::mutex> lock(mPaintMutex);
        mTestIndividual.reset();
    }
    NotifyView();
    PostEvolutionStopped();
}

signed char EvoModel::TestPopulation(wxString& path)
{
    // Returns -1 while a thread object exists, 1 if the file can't be loaded for the current
    // genome length, and otherwise the code of Start.
    if (mThread)
        return -1;
    Population* population = Population::LoadFromDisk(path, mNNFactory->GetGenomeLength());
    if (!population)
        return 1;
    {
        std::lock_guard<std::mutex> lock(mPaintMutex);
        // Set before Start, because the worker's Run looks at mTestPopulation to choose its job.
        mTestPopulation.reset(population);
    }
    StatusLine(wxString::Format("EvoModel - Loaded generation %d (%d individuals) for testing.",
                                (int)population->GetCurGeneration(), (int)population->GetSize()));
    NotifyView();
    const signed char code = Start();
    if (code != 0)
    {
        std::lock_guard<std::mutex> lock(mPaintMutex);
        // If no worker started, nobody else would delete the population, and the next Start would
        // test instead of evolving.
        mTestPopulation.reset();
    }
    return code;
}

signed char EvoModel::TestIndividual(Individual* individual)
{
    if (mThread)
    {
        // The model owns `individual` from the moment of the call, even when it refuses the test,
        // so the caller must not use or delete it afterwards.
        delete individual;
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(mPaintMutex);
        mTestIndividual.reset(individual);
    }
    const signed char code = Start();
    if (code != 0)
    {
        std::lock_guard<std::mutex> lock(mPaintMutex);
        mTestIndividual.reset();
    }
    return code;
}

// --- population and operators ---

bool EvoModel::ReplacePopulation(Population* population)
{
    // Takes ownership of `population` in either case and deletes it on refusal. Callers read what
    // they need from it beforehand, as LoadPopulation does.
    if (mThread)
    {
        StatusLine("EvoModel - Can't replace the population while a job is running.");
        delete population;
        return false;
    }
    // Declared outside the locked block, so that the old population is deleted after the lock is
    // released.
    std::unique_ptr<Population> old;
    {
        std::lock_guard<std::mutex> lock(mPaintMutex);
        old = std::move(mPopulation);
        mPopulation.reset(population);
    }
    // Another population is no continuation of a run from its files.
    mContinueFromFiles = false;
    return true;
}

void EvoModel::DrawStartPopulation()
{
    // Runs on the worker at the start of Evolve. It swaps the population itself because
    // ReplacePopulation refuses while a thread object exists. The size chosen earlier is kept.
    const unsigned short size = mPopulation ? mPopulation->GetSize() : DEFAULT_POPULATION_SIZE;
    std::unique_ptr<Population> drawn(new Population(size, 0, true, mNNFactory->GetGenomeLength()));
    {
        std::lock_guard<std::mutex> lock(mPaintMutex);
        mPopulation.swap(drawn);
    }
    // The population now belongs to the run. NewPopulation sets the flag again for the next one.
    mDrawPopulationAtStart = false;
}

void EvoModel::RecordGeneration(unsigned short generation, const wxString& bestFile, bool bestSaved)
{
    const float best = mPopulation->GetMaxFitness();
    std::lock_guard<std::mutex> lock(mPaintMutex);
    RunSummary& summary = mRunSummary;
    // The first generation always counts as the best so far. After that only a strictly higher
    // fitness replaces it: with bests of 2, 5 and 5, bestGeneration is 1, the earlier of the
    // equals.
    if (!summary.evaluated || best > summary.bestFitness)
    {
        summary.bestGeneration = generation;
        summary.bestFitness = best;
        summary.bestFile = bestSaved ? bestFile : wxString();
    }
    summary.evaluated = true;
    summary.lastGeneration = generation;
    summary.lastBest = best;
    summary.lastAverage = mPopulation->GetAvgFitness();
    summary.lastWorst = mPopulation->GetWorstFitness();
}

EvoModel::RunSummary EvoModel::GetRunSummary() const
{
    std::lock_guard<std::mutex> lock(mPaintMutex);
    // Returned as a copy made under the lock, so the caller gets values that belong together while
    // the worker goes on.
    return mRunSummary;
}

signed char EvoModel::LoadPopulation(wxString path)
{
    if (mThread)
    {
        StatusLine("EvoModel - Can't load a population while a job is running.");
        return 1;
    }
    Population* population = Population::LoadFromDisk(path, mNNFactory->GetGenomeLength());
    if (!population)
        return 1;
    // Read before the population is handed over, since ReplacePopulation owns it afterwards and
    // may delete it.
    const unsigned short generation = population->GetCurGeneration();
    const unsigned short size = population->GetSize();
    if (!ReplacePopulation(population))
        return 1;
    // Keeps Evolve from replacing the loaded population with a random one.
    mDrawPopulationAtStart = false;
    StatusLine(wxString::Format("EvoModel - Loaded generation %d (%d individuals).", (int)generation, (int)size));
    NotifyView();
    return 0;
}

bool EvoModel::PrepareContinuation(Population* population, const RunState& state)
{
    unsigned long randomState = 0;
    // A population without a saved random state for its generation can't repeat the run's course,
    // so it is refused. `population` is owned here and deleted on refusal.
    if (!population || !state.Find(population->GetCurGeneration(), randomState))
    {
        delete population;
        return false;
    }
    if (!ReplacePopulation(population))
        return false;
    mRunState = state;
    mDrawPopulationAtStart = false;
    // Must follow ReplacePopulation, which clears this flag.
    mContinueFromFiles = true;
    NotifyView();
    return true;
}

void EvoModel::NewPopulation(unsigned short size)
{
    if (!ReplacePopulation(new Population(size, 0, true, mNNFactory->GetGenomeLength())))
        return;
    // This population is a placeholder of the right size: the next run draws another one after
    // seeding.
    mDrawPopulationAtStart = true;
    StatusLine(wxString::Format("Created new population of %d individuals.", (int)size));
    NotifyView();
}

void EvoModel::SetGenOperators(unsigned char count, IGenOperator** operators)
{
    // Takes over the operators and the array, which must come from new[]. A null array leaves the
    // model without operators.
    mGenOperators.clear();
    for (unsigned char i = 0; operators && i < count; ++i)
        mGenOperators.emplace_back(operators[i]);
    delete[] operators;
    NotifyView();
}

IGenOperator* EvoModel::GetGenOperator(unsigned char i) const
{
    return i < mGenOperators.size() ? mGenOperators[i].get() : nullptr;
}

void EvoModel::SetReproduce(IReproduce* reproduce)
{
    // Takes ownership; null is ignored, so there is always a reproduction method for Evolve to
    // call.
    if (reproduce)
        mReproduce.reset(reproduce);
}

void EvoModel::SetNNFactoryByType(NeuralNetworkType type, bool loading)
{
    // A factory of the same type stays, and with it the settings made in it.
    if (!mNNFactory || mNNFactory->GetType() != type)
    {
        NeuralNetworkFactory* factory = CreateFactory(type, mModelSettings);
        if (!factory)
        {
            StatusLine(wxString::Format("EvoModel - Network type %d is not available, keeping the current "
                                        "network factory.",
                                        (int)type));
            NotifyView();
            return;
        }
        mNNFactory.reset(factory);
    }
    // While loading, the factory's own settings are read next, so Load checks the genome length
    // itself once they are in place.
    if (!loading)
    {
        mNNFactory->ConfigNeuralNetwork();
        OnGenomeLengthChanged();
    }
    NotifyView();
}

void EvoModel::ConfigGenomeEncoding()
{
    mNNFactory->ConfigGenomeEncoding();
    OnGenomeLengthChanged();
    NotifyView();
}

void EvoModel::OnGenomeLengthChanged()
{
    // Keeps the population while its genomes still fit and otherwise draws one of the same size.
    // The first individual stands for the rest. Called after every change of factory or encoding.
    const unsigned short length = mNNFactory->GetGenomeLength();
    StatusLine(wxString::Format("New genome length is %d.", (int)length));
    Individual* first = mPopulation ? mPopulation->GetIndividual(0) : nullptr;
    if (first && first->GetGenome() && first->GetGenome()->GetLength() == length)
        return;
    const unsigned short size = mPopulation ? mPopulation->GetSize() : DEFAULT_POPULATION_SIZE;
    // Refused while a job exists; the population then stays as it is and so does the flag.
    if (ReplacePopulation(new Population(size, 0, true, length)))
    {
        mDrawPopulationAtStart = true;
        StatusLine("Created new population to satify constraints of new genome encoding.");
    }
}

// --- view ---

void EvoModel::SetView(IRunView* view)
{
    std::lock_guard<std::mutex> lock(mViewMutex);
    mEvoView = view;
    // Lets NotifyView return without taking the lock when there is no view, as in a run without a
    // window.
    mHasView = view != nullptr;
}

IRunView* EvoModel::GetView()
{
    std::lock_guard<std::mutex> lock(mViewMutex);
    return mEvoView;
}

void EvoModel::NotifyView()
{
    if (!mHasView.load())
        return;
    // The lock is held during the call, so once SetView(nullptr) has returned, no repaint request
    // can still reach the old view. The pointer is tested again because it may have changed since
    // the check above.
    std::lock_guard<std::mutex> lock(mViewMutex);
    if (mEvoView)
        mEvoView->RequestRepaint();
}

bool EvoModel::PaintJobObjects(const std::function<void()>& paint)
{
    // Counterpart of the checkpoint in ContinueRun: `paint` runs at a moment when the worker isn't
    // changing the job's objects. The wait is limited, so the caller must cope with a false
    // result.
    return mPaintGate.Run(paint, PAINT_WAIT_MS);
}

bool EvoModel::SetTestInterrupt(signed char interrupt)
{
    // The worker deletes the test population under this lock when the test ends.
    std::lock_guard<std::mutex> lock(mPaintMutex);
    // Returns false when there is no population test to interrupt, which includes a test that has
    // just ended.
    if (!mTestPopulation || !mThread)
        return false;
    mTestPopulation->SetInterrupt(interrupt);
    return true;
}

namespace
{
// The widest of `count` texts in the device context's font.
int WidestText(wxDC& dc, const wxString* texts, int count)
{
    int widest = 0;
    for (int i = 0; i < count; ++i)
        widest = std::max(widest, dc.GetTextExtent(texts[i]).GetWidth());
    return widest;
}

void DrawTitle(wxDC& dc, const wxString& title, int x, int y)
{
    wxFont font = dc.GetFont();
    if (font.IsOk())
    {
        font.SetWeight(wxFONTWEIGHT_BOLD);
        dc.SetFont(font);
    }
    dc.DrawText(title, x, y);
    if (font.IsOk())
    {
        // Sets normal weight rather than the weight found at the start, so later text is never
        // bold even if the font was.
        font.SetWeight(wxFONTWEIGHT_NORMAL);
        dc.SetFont(font);
    }
}

wxString Fitness(float value)
{
    return wxString::Format("%.3f", (double)value);
}

// Room between a label and its value, and between the two columns.
const int LABEL_GAP = 12;
const int COLUMN_GAP = 30;
// The distance between two lines of text: with top 45, the rows lie at 45, 65, 85 and so on.
const int ROW = 20;
} // namespace

void EvoModel::DrawRows(wxDC& dc, int x, int valueX, int top, const wxString* labels, const wxString* values,
                        int count)
{
    for (int i = 0; i < count; ++i)
    {
        dc.DrawText(labels[i], x, top + i * ROW);
        // An empty value leaves its label standing alone, as for a worst fitness that doesn't
        // exist.
        if (!values[i].empty())
            dc.DrawText(values[i], valueX, top + i * ROW);
    }
}

// Draws the status panel and moves `origin` and `size` past it, so that the caller can draw below.
// Everything after the title runs under mPaintMutex, so the worker can't swap or delete a
// population or change the summary meanwhile.
void EvoModel::Paint(wxDC& dc, wxPoint& origin, wxSize& size)
{
    const int x = origin.x;
    const int y = origin.y;
    DrawTitle(dc, "Evolution", x + 10, y + 15);

    std::lock_guard<std::mutex> lock(mPaintMutex);
    const bool running = mThread != nullptr;
    const wxString status = mIsPaused ? "paused" : (running ? "running" : "stopped");
    const wxString mode =
        mTestIndividual ? "testing individual" : (mTestPopulation ? "testing population" : "evolution");

    // The driver: status and mode, then after a gap the run's parameters.
    const wxString labels[] = {"Status:", "Mode:", "# generations:", "# epochs:", "Lifetime:", "Cycle time:"};
    const wxString values[] = {status,
                               mode,
                               wxString::Format("%d", (int)mNumGenerations),
                               wxString::Format("%d", (int)mNumEpochs),
                               wxString::Format("%u", mLifetime),
                               wxString::Format("%u", mCycleTime)};
    const int valueX = x + 10 + WidestText(dc, labels, 6) + LABEL_GAP;
    // Both blocks share arrays and value column: entries 0 and 1 start at y + 45, entries 2 to 5
    // at y + 95, which leaves a gap between them.
    DrawRows(dc, x + 10, valueX, y + 45, labels, values, 2);
    DrawRows(dc, x + 10, valueX, y + 95, labels + 2, values + 2, 4);

    // Beside it the population that runs (or is tested), or once a run has
    // ended the results of that run until the next one starts.
    wxPoint right(valueX + WidestText(dc, values, 6) + COLUMN_GAP - 10, y);
    const RunSummary& summary = mRunSummary;
    // The results of the last run appear only when nothing runs, is paused or is being tested, and
    // at least one generation was evaluated.
    const bool showResults = !running && !mIsPaused && summary.evaluated && !mTestPopulation;
    if (showResults)
    {
        DrawTitle(dc, "Last run", right.x + 10, y + 15);
        const wxString resultLabels[] = {"Generation:", "Best fitness:", "Average:", "Worst fitness:",
                                         "Best of run:"};
        const wxString resultValues[] = {
            wxString::Format("%d", (int)summary.lastGeneration), Fitness(summary.lastBest),
            Fitness(summary.lastAverage),
            summary.lastWorst < Population::NO_WORST_FITNESS ? Fitness(summary.lastWorst) : wxString(),
            Fitness(summary.bestFitness) + wxString::Format(" (generation %d)", (int)summary.bestGeneration)};
        DrawRows(dc, right.x + 10, right.x + 10 + WidestText(dc, resultLabels, 5) + LABEL_GAP, y + 45,
                 resultLabels, resultValues, 5);
    }
    else
    {
        Population* population = mTestPopulation ? mTestPopulation.get() : mPopulation.get();
        // Never negative, even if the left column is wider than the whole area.
        wxSize rightSize(std::max(0, size.GetWidth() - (right.x - x)), size.GetHeight());
        if (population)
            population->Paint(dc, right, rightSize);
    }

    // Below both: where the run writes, and its best individual so far.
    if (!summary.directory.empty() && !mTestPopulation && !mTestIndividual)
    {
        wxString bottomLabels[] = {"Run folder:", "Best individual:"};
        wxString bottomValues[] = {summary.directory, wxString()};
        if (summary.evaluated && !summary.bestFile.empty())
            bottomValues[1] = summary.bestFile + " (" + Fitness(summary.bestFitness) + ")";
        // The second row is left out while no best individual has been saved; the label column is
        // then measured for one row only.
        const int count = bottomValues[1].empty() ? 1 : 2;
        const int pathX = x + 10 + WidestText(dc, bottomLabels, count) + LABEL_GAP;
        // Long paths lose their middle rather than run out of the page.
        const int room = std::max(100, x + std::max(size.GetWidth(), PANEL_WIDTH) - 10 - pathX);
        for (int i = 0; i < count; ++i)
            bottomValues[i] = wxControl::Ellipsize(bottomValues[i], dc, wxELLIPSIZE_MIDDLE, room);
        DrawRows(dc, x + 10, pathX, y + 185, bottomLabels, bottomValues, count);
    }

    origin.y += PANEL_HEIGHT;
    size.SetHeight(size.GetHeight() - PANEL_HEIGHT);
}

// --- run log ---

void EvoModel::StartLog(Logger* logger)
{
    logger->WriteString("Gen\tAvg\tMax\t%EndTime\n");
}

void EvoModel::Log(Logger* logger)
{
    // "%d\t%.3f\t%.3f\t\t%\t<time>\n", built without wxString::Format.
    std::string record;
    // Generation 4 with an average of 1.25 and a maximum of 2.5 gives "4", "1.250", "2.500", an
    // empty field, "%" and the time.
    AppendUnsigned(record, mPopulation->GetCurGeneration());
    record += '\t';
    AppendDecimals(record, (double)mPopulation->GetAvgFitness(), 3);
    record += '\t';
    AppendDecimals(record, (double)mPopulation->GetMaxFitness(), 3);
    record += "\t\t%\t";
    record += FormatTimeNow("%X").utf8_str().data();
    record += '\n';
    logger->WriteText(record);
}

void EvoModel::EndLog(Logger*)
{
}

// --- settings file ---

void EvoModel::Load(XMLElement* element, XMLLoader* loader)
{
    // Starts as the current type, so a missing element or attribute keeps the factory in use.
    long factoryType = mNNFactory->GetType();
    if (element)
    {
        // The same variable carries each setting in turn. It is loaded with the current value
        // first, and the member is changed only when the attribute was present and in range.
        long value = mSeed;
        if (ReadRanged(element, "seed", 0, (long)UINT_MAX, value))
            mSeed = (unsigned int)value;
        value = mNumGenerations;
        if (ReadRanged(element, "num_generations", 0, 65535, value))
            mNumGenerations = (unsigned short)value;
        value = mNumEpochs;
        if (ReadRanged(element, "num_epochs", 0, 65535, value))
            mNumEpochs = (unsigned short)value;
        value = mLifetime;
        if (ReadRanged(element, "life_time", 0, (long)UINT_MAX, value))
            mLifetime = (unsigned int)value;
        // The cycle time divides the lifetime: 0 cannot be used.
        value = mCycleTime;
        if (ReadRanged(element, "cycle_time", 1, (long)UINT_MAX, value))
            mCycleTime = (unsigned int)value;
        value = mEvoMode;
        if (ReadRanged(element, "evomode", NORMAL, EMBEDDED_NN, value))
            mEvoMode = (EvoMode)value;

        // The operators: at most "num_gen_operators", a crossover first and
        // then a mutation, each with its default rate.
        long numOperators = (long)mGenOperators.size();
        // The result isn't needed: on failure numOperators keeps the current count, which then
        // serves as the limit.
        ReadRanged(element, "num_gen_operators", 0, 255, numOperators);
        bool crossover = false;
        bool mutation = false;
        // The operators in use are the defaults for the two switches below.
        for (const std::unique_ptr<IGenOperator>& op : mGenOperators)
        {
            crossover = crossover || op->GetType() == CROSSOVER;
            mutation = mutation || op->GetType() == MUTATION;
        }
        ReadSwitch(element, "crossover", crossover);
        ReadSwitch(element, "mutation", mutation);
        std::vector<IGenOperator*> operators;
        // The limit is checked before each operator is added. With both switches on and
        // num_gen_operators 1, only the crossover is created.
        if (crossover && (long)operators.size() < numOperators)
            operators.push_back(new Crossover(Crossover::DEFAULT_RATE));
        if (mutation && (long)operators.size() < numOperators)
            operators.push_back(new Mutation(Mutation::DEFAULT_RATE));
        // The extra element keeps the array from having size zero. SetGenOperators deletes the
        // array and takes over the operators.
        IGenOperator** array = new IGenOperator*[operators.size() + 1];
        for (size_t i = 0; i < operators.size(); ++i)
            array[i] = operators[i];
        SetGenOperators((unsigned char)operators.size(), array);

        ReadRanged(element, "factory_type", NN_PERCEPTRON, NeuralNetworkFactory::GetNumTypes(), factoryType);
    }
    // Has to happen before the next element is read, since that element holds the settings of the
    // factory chosen here.
    SetNNFactoryByType((NeuralNetworkType)factoryType, true);

    if (loader)
    {
        const wxString name = loader->GetNextElementName();
        if (name == mNNFactory->GetXMLName())
        {
            loader->Load(this, mNNFactory.get());
        }
        else if (name.StartsWith("nn-"))
        {
            // The element of a factory this program does not have: dropped,
            // so that the elements after it are read in their places.
            StatusLine("EvoModel - Can't load the network settings <" + name + ">, keeping the current ones.");
            // Taking the element moves the loader on, and deleting it discards the settings, which
            // no factory here could read.
            delete loader->GetNextElement(this, name);
        }
        else
        {
            loader->Load(this, mNNFactory.get());
        }
    }
    // Done last, because the factory type and its settings both decide the genome length. A
    // population that no longer fits is replaced here.
    OnGenomeLengthChanged();
}

XMLElement* EvoModel::SaveSelf()
{
    // Writes the attributes that Load reads. Of the operators, only their presence and number are
    // stored; their rates aren't, and Load creates them with the default rates.
    bool crossover = false;
    bool mutation = false;
    for (const std::unique_ptr<IGenOperator>& op : mGenOperators)
    {
        crossover = crossover || op->GetType() == CROSSOVER;
        mutation = mutation || op->GetType() == MUTATION;
    }
    XMLElement* element = new XMLElement(GetXMLName());
    element->AddAttribute(new XMLAttribute("seed", (long)mSeed));
    element->AddAttribute(new XMLAttribute("num_generations", (int)mNumGenerations));
    element->AddAttribute(new XMLAttribute("num_epochs", (int)mNumEpochs));
    element->AddAttribute(new XMLAttribute("life_time", (long)mLifetime));
    element->AddAttribute(new XMLAttribute("cycle_time", (long)mCycleTime));
    element->AddAttribute(new XMLAttribute("evomode", (int)mEvoMode));
    element->AddAttribute(new XMLAttribute("num_gen_operators", (int)mGenOperators.size()));
    element->AddAttribute(new XMLAttribute("crossover", crossover ? 1 : 0));
    element->AddAttribute(new XMLAttribute("mutation", mutation ? 1 : 0));
    element->AddAttribute(new XMLAttribute("factory_type", (int)mNNFactory->GetType()));
    return element;
}

void EvoModel::SaveChilds(XMLSaver* saver)
{
    // Written as the element after this one's attributes, where Load looks for it by the factory's
    // name.
    saver->SaveObject(mNNFactory.get());
}

wxString EvoModel::GetXMLName()
{
    return GetShortXMLName();
}

// The parent's name is ignored, because the element name doesn't depend on it.
void EvoModel::SetParentName(const wxString&)
{
}

wxString EvoModel::GetShortXMLName()
{
    return GetStaticXMLType();
}
