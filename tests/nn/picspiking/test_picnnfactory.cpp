// Building the embedded spiking network from genomes: the genome length,
// the packing of the genome into the board's buffer, the experiments it
// refuses and its (empty) settings element.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ga/genome.h"
#include "nn/nntestcontext.h"
#include "nn/perceptron/genomebits.h"
#include "nn/picspiking/picnn.h"
#include "nn/picspiking/picnnfactory.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"

namespace
{
// Both texts are looked up in the captured status output, so rewording them in the factory means
// changing them here too.
const char* const kInputMessage = "PicNNFactory - This particular NN has a fixed number of input which should be "
                                  "the same as specified in experiment.";
const char* const kOutputMessage = "PicNNFactory - Max output neurons overflow";

std::vector<unsigned char> Buffer(const std::vector<unsigned char>& genes)
{
    // The buffer is one sign byte plus five bytes for each of 8 neurons. Filling it with 0xEE
    // first exposes bytes that packing skips, or only ORs bits into, instead of overwriting.
    std::vector<unsigned char> buffer(41, 0xEE);
    PicNNFactory::PackGenome(genes.data(), buffer.data());
    return buffer;
}
} // namespace

TEST(PicNNFactoryTest, Identity)
{
    NNTestContext context(32, 2);
    PicNNFactory factory(&context);
    EXPECT_EQ(NN_PIC, factory.GetType());
    EXPECT_EQ("nn-pic", factory.GetXMLName());
    EXPECT_EQ("nn-pic", PicNNFactory::GetStaticXMLType());
    const std::string saved = SaveToText(factory);
    // The element must be there but carry no attribute, which is why the search for an equals sign
    // has to fail.
    EXPECT_NE(std::string::npos, saved.find("<nn-pic>")) << saved;
    EXPECT_EQ(std::string::npos, saved.find('=')) << "no attributes: " << saved;
}

TEST(PicNNFactoryTest, TheGenomeLengthIs328AndMismatchesAreReported)
{
    struct Case
    {
        unsigned char inputs, outputs;
        bool inputMessage, outputMessage;
    };
    // No outputs at all is accepted without a message. The last case breaks both limits and must
    // report both, so one finding may not hide the other.
    const Case cases[] = {
        {32, 1, false, false}, {32, 4, false, false}, {32, 8, false, false}, {32, 0, false, false},
        {25, 2, true, false},  {32, 9, false, true},  {8, 12, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (int)c.inputs << " inputs, " << (int)c.outputs << " outputs");
        // A fresh capture for each case, set up before the factory exists, keeps messages of one
        // case out of the next.
        CaptureStatus status;
        NNTestContext context(c.inputs, c.outputs);
        PicNNFactory factory(&context);
        // The length depends on neither inputs nor outputs; a mismatch is reported but still
        // yields 328.
        EXPECT_EQ(328, factory.GetGenomeLength());
        EXPECT_EQ(328, factory.ConfigGenomeEncoding());
        EXPECT_EQ(c.inputMessage, status.Has(kInputMessage)) << status.Dump();
        EXPECT_EQ(c.outputMessage, status.Has(kOutputMessage)) << status.Dump();
    }
}

TEST(PicNNFactoryTest, GenesArePackedIntoTheBoardBuffer)
{
    // The first gene alone: neuron 0 excitatory, nothing connected.
    std::vector<unsigned char> genes(328, 0);
    genes[0] = 1;
    std::vector<unsigned char> expected(41, 0);
    // Neuron 0 is the top bit of the sign byte.
    expected[0] = 0x80;
    EXPECT_EQ(expected, Buffer(genes));

    // Neuron 2: sign, connections from neuron 0 and 7, sensors 0, 8 and 31.
    genes.assign(328, 0);
    // Neuron 2 starts at gene 82, its sensor genes at 82 + 9 = 91.
    const int block = 2 * 41;
    genes[block] = 1;
    genes[block + 1 + 0] = 1;
    genes[block + 1 + 7] = 1;
    genes[block + 9 + 0] = 1;
    genes[block + 9 + 8] = 1;
    genes[block + 9 + 31] = 1;
    expected.assign(41, 0);
    // Neuron 2's sign is 0x80 shifted right by 2.
    expected[0] = 0x20;
    // Neuron 2's five bytes start at 11: one for neuron connections, four for sensors. Neurons 0
    // and 7 are the outermost bits, 0x80 and 0x01.
    expected[1 + 5 * 2] = 0x81;
    // Sensor 0 is bit 31, sensor 8 bit 23, sensor 31 bit 0: 0x80800001,
    // least significant byte first.
    expected[2 + 5 * 2] = 0x01;
    expected[3 + 5 * 2] = 0x00;
    expected[4 + 5 * 2] = 0x80;
    expected[5 + 5 * 2] = 0x80;
    EXPECT_EQ(expected, Buffer(genes));

    // Any non-zero gene counts as set.
    genes.assign(328, 7);
    // The value 7 has several bits set, so packing must reduce each gene to a single bit before
    // shifting, or it would spill into its neighbours.
    EXPECT_EQ(std::vector<unsigned char>(41, 0xFF), Buffer(genes));
}

TEST(PicNNFactoryTest, CreateWiresTheNetworkFromTheBuffer)
{
    NNTestContext context(32, 3);
    PicNNFactory factory(&context);
    std::vector<unsigned char> genes(330, 0); // longer genomes are fine
    genes[5 * 41] = 1;          // neuron 5 excitatory
    genes[5 * 41 + 1 + 6] = 1;  // fed by neuron 6
    genes[5 * 41 + 9 + 30] = 1; // and by sensor 30
    std::unique_ptr<Genome> genome = GenomeOf(genes);
    std::unique_ptr<NeuralNetwork> made(factory.Create(genome.get()));
    // Only a typed view; the network stays owned by `made`.
    PicNN* network = dynamic_cast<PicNN*>(made.get());
    ASSERT_NE(nullptr, network);
    EXPECT_EQ(3, network->GetNumOutput());
    // Neuron 5 is 0x80 shifted right by 5, which is 0x04; neuron 6 as a source is likewise 0x02.
    EXPECT_EQ(0x04, network->GetNeuronSigns());
    EXPECT_EQ(0x02, network->GetConn(5));
    // Sensor s is bit 31 - s, so sensor 30 is bit 1.
    EXPECT_EQ(0x00000002u, network->GetConnS(5));
    const unsigned char* buffer = network->GetEmbeddedGenomeBuffer();
    EXPECT_EQ(0x04, buffer[0]);
    EXPECT_EQ(0x02, buffer[1 + 5 * 5]);
    // The sensor word is stored low byte first, so bit 1 lands in the first of neuron 5's four
    // sensor bytes, at 27.
    EXPECT_EQ(0x02, buffer[2 + 5 * 5]);
}

TEST(PicNNFactoryTest, CreateRefusesExperimentsAndGenomesThatDoNotFit)
{
    struct Case
    {
        unsigned char inputs, outputs;
        unsigned short genes;
        const char* message;
    };
    // Each case breaks exactly one condition, just past its limit where possible: 33 inputs, 9
    // outputs, 327 genes. The message names the offending number, so the full text is compared.
    const Case cases[] = {
        {25, 2, 328, "PicNNFactory - Can't build a network: the experiment has 25 inputs, this network takes "
                     "exactly 32."},
        {33, 2, 328, "PicNNFactory - Can't build a network: the experiment has 33 inputs, this network takes "
                     "exactly 32."},
        {32, 9, 328, "PicNNFactory - Can't build a network: the experiment has 9 outputs, this network has at "
                     "most 8."},
        {32, 2, 327, "PicNNFactory - Can't build a network: the genome has 327 genes, fewer than the 328 it "
                     "needs."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        CaptureStatus status;
        NNTestContext context(c.inputs, c.outputs);
        PicNNFactory factory(&context);
        std::unique_ptr<Genome> genome = UniformGenome(c.genes, 1);
        std::unique_ptr<NeuralNetwork> network(factory.Create(genome.get()));
        EXPECT_EQ(nullptr, network);
        EXPECT_TRUE(status.Has(c.message)) << status.Dump();
    }
    NNTestContext context(32, 2);
    PicNNFactory factory(&context);
    // Neither a missing genome nor a factory without a context may crash; both give a null
    // network.
    EXPECT_EQ(nullptr, factory.Create(nullptr));
    PicNNFactory alone(nullptr);
    std::unique_ptr<Genome> genome = UniformGenome(328, 1);
    EXPECT_EQ(nullptr, alone.Create(genome.get()));
}

TEST(PicNNFactoryTest, TheSettingsElementIsEmptyAndLoadsAsIs)
{
    NNTestContext context(32, 2);
    PicNNFactory factory(&context);
    PicNNFactory loaded(&context);
    // An element without attributes must still count as a successful load, and the fixed genome
    // length has to survive it.
    EXPECT_TRUE(LoadFromText(SaveToText(factory), loaded));
    EXPECT_EQ(328, loaded.GetGenomeLength());
}
