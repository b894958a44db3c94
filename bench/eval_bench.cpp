// Where the time of a headless run goes: an evolution run as moravel-batch
// runs it (status lines to the console, every run file written), against
// the same evaluations done again with nothing but the network's Compute()
// and the experiment's own calls (InitEpoch, InitNeuralNetwork,
// ProcessNNOutput, ReadSensors, SetNNInput, ComputeFitness, KillIndividual).
// The replay reads the run's population files, so it evaluates exactly the
// individuals the run did, and checks that it gets the fitness the run's
// generation logs hold. Building the networks from their genomes is timed
// on its own, anew and into the previous network as the run does; it counts
// as time outside the two.
//
// It also shows how little of that outside time is the loop's own doing: the
// files the run left are created again, bare (open, write, close: no sync,
// no rename), in a folder beside the run's, and that time is set against the
// compute. A run spends at most a third outside the compute only if all of
// its other work fits into half the compute's time.
//
// Usage: eval_bench [SETTINGS [ROUNDS]] (default the sigmoid XOR example,
// 5 rounds), run from anywhere. The run's files go to a new folder in the
// working directory, which is removed afterwards. Prints, per round and as
// medians, the processor time of the run with its console output and with
// --quiet, the time of the replay, and the share of the run spent outside
// Compute() and the experiment's calls.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/textfile.h>

#include "app/evomodel.h"
#include "app/modelsettings.h"
#include "exp/experiment.h"
#include "ga/pacer.h"
#include "ga/population.h"
#include "headless/headlessrunner.h"
#include "nn/neuralnetwork.h"
#include "nn/neuralnetworkfactory.h"

namespace
{
double CpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct RunTimes
{
    double cpu = 0.0;
    double wall = 0.0;
    int status = -1;
};

// One run of `settings` into `directory`, its console output to /dev/null.
RunTimes TimeRun(const wxString& settings, const wxString& directory, bool quiet)
{
    RunTimes times;
    std::FILE* out = std::fopen("/dev/null", "w");
    {
        HeadlessRunner runner(out);
        runner.SetQuiet(quiet);
        const double cpu = CpuSeconds();
        const double wall = WallSeconds();
        times.status = runner.RunSettings(settings, directory);
        times.cpu = CpuSeconds() - cpu;
        times.wall = WallSeconds() - wall;
    }
    std::fclose(out);
    return times;
}

// The fitness of every individual in a generation log, in slot order.
std::vector<double> LoggedFitness(const wxString& path)
{
    std::vector<double> fitness;
    wxTextFile file;
    if (!file.Open(path))
        return fitness;
    for (wxString line = file.GetFirstLine(); !file.Eof(); line = file.GetNextLine())
    {
        if (line.empty() || line[0] == '%' || line.StartsWith("numIndividual"))
            continue;
        line.Trim();
        double value = 0.0;
        if (line.AfterLast(' ').ToCDouble(&value))
            fitness.push_back(value);
    }
    return fitness;
}

struct ReplayTimes
{
    double core = 0.0;   // Compute() and the experiment's calls
    double create = 0.0; // building the networks anew
    double reuse = 0.0;  // building them into the previous one, as the run does
    long evaluations = 0;
    long mismatches = 0;
};

// Evaluates every individual of the run in `directory` again, as the run's
// simulated epochs did, timing only the network's and the experiment's calls.
ReplayTimes Replay(const wxString& directory, ModelSettings& settings, EvoModel& evo)
{
    ReplayTimes times;
    Experiment* experiment = settings.GetExperiment();
    experiment->SetRobot(settings.GetRobot());
    evo.InitRobot(experiment);
    NeuralNetworkFactory* factory = evo.GetNNFactory();
    const EpochTiming timing = EpochTiming::From(evo.GetLifetime(), evo.GetCycleTime());
    const unsigned short epochs = evo.GetNumEpochs();
    for (unsigned short g = 0; g < evo.GetNumGenerations(); ++g)
    {
        std::unique_ptr<Population> population(Population::LoadFromDisk(
            directory + wxString::Format("/%03d.pop", (int)g), factory->GetGenomeLength()));
        const std::vector<double> logged = LoggedFitness(directory + wxString::Format("/generation%d.log", (int)g));
        if (!population)
            break;
        // The generation's networks are built first, so that the clock is
        // read twice per generation, not per individual.
        const double created = CpuSeconds();
        std::vector<std::unique_ptr<NeuralNetwork>> networks;
        for (unsigned short i = 0; i < population->GetSize(); ++i)
        {
            networks.emplace_back(factory->Create(population->GetIndividual(i)->GetGenome()));
            if (!networks.back())
            {
                std::printf("eval_bench: a network could not be built from generation %d\n", (int)g);
                return times;
            }
            networks.back()->AllocActivityStorage(timing.storageCycles);
        }
        const double renewed = CpuSeconds();
        times.create += renewed - created;
        // The run builds each network into the one the individual before
        // it used; the networks evaluated below stay as built anew.
        for (unsigned short i = 0; i < population->GetSize(); ++i)
            factory->Recycle(factory->Create(population->GetIndividual(i)->GetGenome()));
        const double start = CpuSeconds();
        times.reuse += start - renewed;
        std::vector<double> fitness(networks.size(), 0.0);
        for (size_t i = 0; i < networks.size(); ++i)
        {
            NeuralNetwork* network = networks[i].get();
            experiment->SetNeuralNetwork(network);
            double total = 0.0;
            for (unsigned short e = 0; e < epochs; ++e)
            {
                for (unsigned short step = 0; experiment->InitEpoch(step) != 0; ++step)
                {
                }
                experiment->InitNeuralNetwork(network);
                double sum = 0.0;
                for (unsigned short cycle = 0; cycle < timing.numCycles; ++cycle)
                {
                    network->SetCurrentCycle(cycle);
                    experiment->ProcessNNOutput();
                    experiment->ReadSensors();
                    experiment->SetNNInput();
                    network->Compute();
                    sum += experiment->ComputeFitness();
                    if (experiment->KillIndividual())
                        break;
                }
                total += timing.numCycles > 0 ? (float)(sum / timing.numCycles) : 0.0f;
            }
            fitness[i] = epochs > 0 ? (float)total / epochs : 0.0;
        }
        times.core += CpuSeconds() - start;
        experiment->SetNeuralNetwork(nullptr);
        for (size_t i = 0; i < fitness.size(); ++i)
        {
            ++times.evaluations;
            if (i >= logged.size() || std::fabs(logged[i] - fitness[i]) > 0.0006)
                ++times.mismatches;
        }
    }
    return times;
}

struct FileFloor
{
    int files = 0;
    double cpu = 0.0;
};

// Creates every regular file of `run` once more in `copy` (a new folder),
// with the same size and nothing but open, write and close.
FileFloor TimeBareFiles(const wxString& run, const wxString& copy)
{
    FileFloor floor;
    const std::string from(run.utf8_str()), to(copy.utf8_str());
    std::vector<std::pair<std::string, off_t>> files;
    if (DIR* dir = opendir(from.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            struct stat info;
            if (stat((from + "/" + entry->d_name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
                files.emplace_back(to + "/" + entry->d_name, info.st_size);
        }
        closedir(dir);
    }
    if (mkdir(to.c_str(), 0777) != 0)
        return floor;
    off_t largest = 0;
    for (const auto& file : files)
        largest = std::max(largest, file.second);
    const std::vector<char> bytes((size_t)largest, '1');
    const double start = CpuSeconds();
    for (const auto& file : files)
    {
        const int fd = open(file.first.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return FileFloor();
        const bool written = write(fd, bytes.data(), (size_t)file.second) == (ssize_t)file.second;
        close(fd);
        if (!written)
            return FileFloor();
        ++floor.files;
    }
    floor.cpu = CpuSeconds() - start;
    return floor;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void RemoveTree(const wxString& directory)
{
    wxLogNull quiet;
    wxFileName::Rmdir(directory, wxPATH_RMDIR_RECURSIVE);
}
} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    // The examples name their data files relative to the top of the tree.
    const wxString here = wxGetCwd();
    wxSetWorkingDirectory(MORAVEL_SOURCE_DIR);
    const wxString settings =
        argc > 1 ? wxFileName(wxString::FromUTF8(argv[1])).IsAbsolute() ? wxString::FromUTF8(argv[1])
                                                                      : here + "/" + wxString::FromUTF8(argv[1])
                 : wxString(MORAVEL_SOURCE_DIR) + "/data/examples/sigmoid-xor.iconf";
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const wxString base = here + wxString::Format("/eval_bench.%ld", (long)getpid());

    std::printf("eval_bench: %s, %d rounds, run files in %s\n", (const char*)settings.utf8_str(), rounds,
                (const char*)base.utf8_str());
    std::vector<double> runCpu, quietCpu, runWall, core, create, reuse, bare, outside;
    int files = 0;
    for (int round = 0; round < rounds; ++round)
    {
        const wxString loud = base + wxString::Format("/loud%d", round);
        const wxString quiet = base + wxString::Format("/quiet%d", round);
        const RunTimes run = TimeRun(settings, loud, false);
        const RunTimes quietRun = TimeRun(settings, quiet, true);
        if (run.status != 0 || quietRun.status != 0)
        {
            std::printf("eval_bench: the run failed (exit status %d, %d)\n", run.status, quietRun.status);
            RemoveTree(base);
            return 1;
        }
        ReplayTimes replay;
        std::FILE* out = std::fopen("/dev/null", "w");
        {
            HeadlessRunner runner(out);
            runner.LoadSettingsFile(settings);
            replay = Replay(loud, *runner.GetModelSettings(), *runner.GetEvoModel());
        }
        std::fclose(out);
        const FileFloor floor = TimeBareFiles(loud, base + wxString::Format("/bare%d", round));
        if (floor.files == 0)
        {
            std::printf("eval_bench: the run's files could not be created again beside it\n");
            RemoveTree(base);
            return 1;
        }
        const double share = 1.0 - replay.core / run.cpu;
        std::printf("round %d: run %.3f s processor (%.3f s wall), quiet %.3f s; %ld evaluations: compute and "
                    "experiment %.3f s, building networks %.3f s anew, %.3f s as the run does; its %d files "
                    "created bare %.3f s; outside: %.1f %% of the run%s\n",
                    round, run.cpu, run.wall, quietRun.cpu, replay.evaluations, replay.core, replay.create,
                    replay.reuse, floor.files, floor.cpu, 100.0 * share,
                    replay.mismatches ? " (FITNESS DIFFERS FROM THE RUN)" : "");
        if (replay.mismatches)
        {
            RemoveTree(base);
            return 1;
        }
        runCpu.push_back(run.cpu);
        runWall.push_back(run.wall);
        quietCpu.push_back(quietRun.cpu);
        core.push_back(replay.core);
        create.push_back(replay.create);
        reuse.push_back(replay.reuse);
        bare.push_back(floor.cpu);
        files = floor.files;
        outside.push_back(share);
    }
    RemoveTree(base);
    std::printf("medians: run %.3f s processor (%.3f s wall), quiet run %.3f s, compute and experiment %.3f s "
                "(%.2f x in the run), building networks %.3f s; outside Compute() and the experiment: %.1f %% "
                "of the run, %.1f %% of the quiet run\n",
                Median(runCpu), Median(runWall), Median(quietCpu), Median(core), Median(runCpu) / Median(core),
                Median(create), 100.0 * Median(outside), 100.0 * (1.0 - Median(core) / Median(quietCpu)));
    // A third of the run outside the compute is half the compute's time.
    const double floorShare = (Median(bare) + Median(reuse)) / Median(core);
    std::printf("floor: the run's %d files created bare %.3f s and its networks built as the run builds them "
                "%.3f s are %.0f %% of the compute's time; a run at most a third outside it has %.0f %% for all "
                "of its work outside\n",
                files, Median(bare), Median(reuse), 100.0 * floorShare, 50.0);
    return 0;
}
