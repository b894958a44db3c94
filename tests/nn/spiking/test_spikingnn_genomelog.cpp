// The genome log written for every spiking network built: its folder and
// file names, its exact content, folder permissions, and the failures that
// leave the network built without a log.
#include <sys/stat.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "ga/genome.h"
#include "nn/nntestcontext.h"
#include "nn/spiking/spikingnn.h"
#include "nn/spiking/spikingnnfactory.h"
#include "support/capturestatus.h"
#include "support/tempdir.h"

namespace
{

std::unique_ptr<Genome> Bits(std::initializer_list<unsigned char> bits, short population, short individual)
{
    unsigned char* dna = new unsigned char[bits.size()];
    size_t i = 0;
    for (unsigned char b : bits)
        dna[i++] = b;
    return std::make_unique<Genome>((unsigned short)bits.size(), dna, population, individual);
}

TEST(SpikingNNGenomeLogTest, OneLinePerNonInputNeuronWithItsSlotsAndValues)
{
    // One sensor, one output, no internal neurons (neuron 0 the output, 1
    // its converter, 2 the bias, 3 the sensor). Threshold has 2 genes, so
    // the genome is sign, threshold and the existence of 0 -> 0, 2 -> 0 and
    // 3 -> 0.
    TempDir dir;
    NNTestContext context(1, 1, dir.Path());
    SpikingNNFactory factory(&context);
    factory.GetGenomeLayout()->SetParameterEncodingSize(PARAM_NEURON, 1, 2);
    ASSERT_EQ(6, factory.GetGenomeLength());
    auto genome = Bits({1, 1, 1, 0, 1, 1}, 3, 17);
    CaptureStatus status;
    std::unique_ptr<NeuralNetwork> net(factory.Create(genome.get()));
    ASSERT_TRUE(net);
    EXPECT_TRUE(status.Lines().empty()) << status.Dump();

    const std::string text = TempDir::Read(dir.File("genome/population_3/genome_3_17.log"));
    const std::string expected = "% genome_M_N.log M is the population number, N is the individual number\n\n"
                                 "NeuronNumber\tSign\tThreshold\tSynapseEvolved#4\tExistence#4\t\n"
                                 // sign 1, threshold 2, slots 0, 2, 3 evolvable, 0 -> 0 absent
                                 "0\t1\t2.000000\t1\t0\t1\t1\t0\t0\t1\t1\t\n"
                                 // the converter: layout defaults, its link a default slot
                                 "1\t1\t0.500000\t0\t0\t0\t0\t1\t0\t0\t0\t\n";
    EXPECT_EQ(expected, text);
}

TEST(SpikingNNGenomeLogTest, EveryNetworkGetsItsOwnFileByLineage)
{
    TempDir dir;
    NNTestContext context(2, 1, dir.Path());
    SpikingNNFactory factory(&context);
    const unsigned short length = factory.GetGenomeLength();
    for (short population : {0, 1})
        for (short individual : {0, 5})
        {
            Genome genome(length, nullptr, population, individual);
            std::unique_ptr<NeuralNetwork> net(factory.Create(&genome));
            ASSERT_TRUE(net);
        }
    for (const char* file : {"genome/population_0/genome_0_0.log", "genome/population_0/genome_0_5.log",
                             "genome/population_1/genome_1_0.log", "genome/population_1/genome_1_5.log"})
        EXPECT_TRUE(wxFileExists(dir.File(file))) << file;
    // A genome read from a file has lineage (-1, -1).
    Genome read(length, nullptr, -1, -1);
    std::unique_ptr<NeuralNetwork> net(factory.Create(&read));
    EXPECT_TRUE(wxFileExists(dir.File("genome/population_-1/genome_-1_-1.log")));
}

TEST(SpikingNNGenomeLogTest, FoldersAreNeverWorldWritable)
{
    TempDir dir;
    NNTestContext context(1, 1, dir.Path());
    SpikingNNFactory factory(&context);
    Genome genome(factory.GetGenomeLength(), nullptr, 2, 0);
    const mode_t previous = umask(0);
    std::unique_ptr<NeuralNetwork> net(factory.Create(&genome));
    umask(previous);
    ASSERT_TRUE(net);
    for (const char* folder : {"genome", "genome/population_2"})
    {
        struct stat info;
        ASSERT_EQ(0, stat(dir.File(folder).fn_str(), &info)) << folder;
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(0u, info.st_mode & S_IWOTH) << folder << " is world-writable";
        EXPECT_EQ(0700u, info.st_mode & 0700u) << folder;
    }
}

TEST(SpikingNNGenomeLogTest, FailuresAreReportedAndTheNetworkIsStillBuilt)
{
    TempDir dir;
    // The output "directory" is a file: no folder can be made inside.
    ASSERT_TRUE(TempDir::Write(dir.File("plain"), "x"));
    NNTestContext blocked(1, 1, dir.File("plain"));
    SpikingNNFactory factory(&blocked);
    Genome genome(factory.GetGenomeLength(), nullptr, 0, 1);
    CaptureStatus status;
    std::unique_ptr<NeuralNetwork> net(factory.Create(&genome));
    EXPECT_TRUE(net);
    EXPECT_TRUE(status.Has("Unable to create directory : " + dir.File("plain") + "/genome")) << status.Dump();

    // The log's name is taken by a folder: the file cannot be opened.
    NNTestContext taken(1, 1, dir.Path());
    SpikingNNFactory second(&taken);
    ASSERT_TRUE(wxFileName::Mkdir(dir.File("genome/population_0/genome_0_1.log"), 0755, wxPATH_MKDIR_FULL));
    status.Clear();
    std::unique_ptr<NeuralNetwork> other(second.Create(&genome));
    EXPECT_TRUE(other);
    EXPECT_TRUE(status.Has("SNN Genome Log - Couldn't open file \"" + dir.File("genome/population_0/genome_0_1.log") +
                           "\" for writing."))
        << status.Dump();
}

TEST(SpikingNNGenomeLogTest, NoOutputDirectoryMeansNoLog)
{
    NNTestContext context(1, 1);
    SpikingNNFactory factory(&context);
    Genome genome(factory.GetGenomeLength(), nullptr, 0, 0);
    CaptureStatus status;
    std::unique_ptr<NeuralNetwork> net(factory.Create(&genome));
    EXPECT_TRUE(net);
    EXPECT_TRUE(status.Lines().empty()) << status.Dump();
}

} // namespace
