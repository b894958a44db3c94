// Building the embedded sigmoid network from genomes: the genome length,
// the packing of the genome into the board's buffer for upload, the
// experiments and genomes it refuses, and its (empty) settings element.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ga/genome.h"
#include "nn/nntestcontext.h"
#include "nn/perceptron/genomebits.h"
#include "nn/picsigmoid/picsigmnn.h"
#include "nn/picsigmoid/picsigmnnfactory.h"
#include "snnreference.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"

namespace
{
// Both texts are also checked for absence when the experiment fits, so a change of wording in the
// factory must be repeated here, or those absence checks would pass without testing anything.
const char* const kInputMessage = "PicSigmNNFactory - This particular NN has a fixed number of input which should "
                                  "be the same as specified in experiment.";
const char* const kOutputMessage = "PicSigmNNFactory - Max output neurons overflow";

// The buffer starts out as 0xEE, so a byte that PackGenome leaves unwritten differs from the
// expected 0 and fails the comparison. The genes must number at least 72, 4 for each of the 18
// bytes.
std::vector<unsigned char> Buffer(const std::vector<unsigned char>& genes)
{
    std::vector<unsigned char> buffer(18, 0xEE);
    PicSigmNNFactory::PackGenome(genes.data(), buffer.data());
    return buffer;
}
} // namespace

TEST(PicSigmNNFactoryTest, Identity)
{
    NNTestContext context(6, 2);
    PicSigmNNFactory factory(&context);
    EXPECT_EQ(NN_PIC_SIGM, factory.GetType());
    EXPECT_EQ("nn-pic-sigm", factory.GetXMLName());
    EXPECT_EQ("nn-pic-sigm", PicSigmNNFactory::GetStaticXMLType());
    // The saved text must hold the element without any attribute, hence the search for an equals
    // sign. The same text is then loaded into a second factory, which must accept it and still
    // report 72 genes.
    const std::string saved = SaveToText(factory);
    EXPECT_NE(std::string::npos, saved.find("<nn-pic-sigm>")) << saved;
    EXPECT_EQ(std::string::npos, saved.find('=')) << "no attributes: " << saved;

    PicSigmNNFactory loaded(&context);
    EXPECT_TRUE(LoadFromText(saved, loaded));
    EXPECT_EQ(72, loaded.GetGenomeLength());
}

TEST(PicSigmNNFactoryTest, TheGenomeLengthIs72AndMismatchesAreReported)
{
    struct Case
    {
        unsigned char inputs, outputs;
        bool inputMessage, outputMessage;
    };
    // Any input count other than 6 is reported, including a larger one, and so is any output count
    // above 2; 0 outputs are accepted. The last row breaks both limits and must give both
    // messages. The genome length stays 72 throughout, because it depends on the board and not on
    // the experiment.
    const Case cases[] = {
        {6, 1, false, false}, {6, 2, false, false}, {6, 0, false, false}, {5, 2, true, false},
        {8, 1, true, false},  {6, 3, false, true},  {32, 8, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (int)c.inputs << " inputs, " << (int)c.outputs << " outputs");
        // Set up before the factory, so that messages are caught from its construction onwards.
        CaptureStatus status;
        NNTestContext context(c.inputs, c.outputs);
        PicSigmNNFactory factory(&context);
        EXPECT_EQ(72, factory.GetGenomeLength());
        EXPECT_EQ(72, factory.ConfigGenomeEncoding());
        EXPECT_EQ(c.inputMessage, status.Has(kInputMessage)) << status.Dump();
        EXPECT_EQ(c.outputMessage, status.Has(kOutputMessage)) << status.Dump();
    }
}

TEST(PicSigmNNFactoryTest, FourGenesMakeOneBufferByteLeastSignificantFirst)
{
    struct Case
    {
        unsigned char genes[4];
        unsigned char byte;
        int weight;
    };
    // Genes 1, 0, 1, 1 give 1 + 4 + 8 = 0x0D, which is magnitude 5 with the sign set, so -5. A
    // sign gene alone gives 0x08, a negative zero that counts as weight 0.
    const Case cases[] = {
        {{1, 0, 1, 1}, 0x0D, -5}, {{1, 1, 1, 0}, 0x07, 7}, {{1, 1, 1, 1}, 0x0F, -7},
        {{0, 0, 0, 1}, 0x08, 0},  {{0, 1, 0, 0}, 0x02, 2}, {{0, 0, 0, 0}, 0x00, 0},
        {{5, 0, 9, 0}, 0x05, 5}, // any non-zero gene is a one bit
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "byte " << (int)c.byte);
        EXPECT_EQ(c.weight, SnnReference::WeightOfGenes(c.genes)) << "the reference agrees";
        // In every one of the 18 places; the others stay 0.
        for (unsigned i = 0; i < 18; ++i)
        {
            std::vector<unsigned char> genes(72, 0);
            // Weight i occupies genes 4 * i to 4 * i + 3, so for i = 17 the last four of the 72
            // are set.
            std::copy(c.genes, c.genes + 4, genes.begin() + 4 * i);
            std::vector<unsigned char> expected(18, 0);
            expected[i] = c.byte;
            ASSERT_EQ(expected, Buffer(genes)) << "byte " << i;
        }
    }
}

TEST(PicSigmNNFactoryTest, CreateSetsTheWeightsFromTheBuffer)
{
    NNTestContext context(6, 1);
    PicSigmNNFactory factory(&context);
    // The 8 genes past the 72nd are not used; only a genome that is too short is refused.
    std::vector<unsigned char> genes(80, 0); // longer genomes are fine
    // Neuron 1, weight from sensor 3 (input 5): +6; its bias (input 8): -1.
    genes[4 * (9 + 5) + 1] = 1;
    // Together with the gene before it this makes 2 + 4 = 6, with the sign gene left at 0. The
    // byte expected below is therefore 0x06.
    genes[4 * (9 + 5) + 2] = 1;
    genes[4 * (9 + 8) + 0] = 1;
    // Magnitude 1 with the sign gene set packs to 1 + 8 = 0x09, the weight -1.
    genes[4 * (9 + 8) + 3] = 1;
    std::unique_ptr<Genome> genome = GenomeOf(genes);
    std::unique_ptr<NeuralNetwork> made(factory.Create(genome.get()));
    // The smart pointer keeps ownership; this pointer and the buffer pointer below are borrowed
    // from it and end with it.
    PicSigmNN* network = dynamic_cast<PicSigmNN*>(made.get());
    ASSERT_NE(nullptr, network);
    EXPECT_EQ(1, network->GetNumOutput());
    const unsigned char* buffer = network->GetEmbeddedGenomeBuffer();
    std::vector<unsigned char> expected(18, 0);
    expected[9 + 5] = 0x06;
    expected[9 + 8] = 0x09;
    EXPECT_EQ(expected, std::vector<unsigned char>(buffer, buffer + 18));
    // Checking the weights as well as the bytes shows that Create also decoded the buffer into the
    // board, and that the other 16 weights stayed 0.
    for (unsigned char n = 0; n < 2; ++n)
        for (unsigned char k = 0; k < 9; ++k)
            EXPECT_EQ(n == 1 && k == 5 ? 6 : (n == 1 && k == 8 ? -1 : 0), network->GetConn(n, k))
                << "neuron " << (int)n << " input " << (int)k;
}

TEST(PicSigmNNFactoryTest, CreateRefusesExperimentsAndGenomesThatDoNotFit)
{
    struct Case
    {
        unsigned char inputs, outputs;
        unsigned short genes;
        const char* message;
    };
    // Each row breaks one condition, so the order in which the factory tests them is left open.
    // Fewer than 6 inputs are refused here, while a network for 9 inputs can be built and reads
    // the first 6. The 71-gene row is one short of the limit.
    const Case cases[] = {
        {5, 2, 72, "PicSigmNNFactory - Can't build a network: the experiment has 5 inputs, this network reads 6."},
        {0, 1, 72, "PicSigmNNFactory - Can't build a network: the experiment has 0 inputs, this network reads 6."},
        {6, 3, 72, "PicSigmNNFactory - Can't build a network: the experiment has 3 outputs, this network has at "
                   "most 2."},
        {6, 2, 71, "PicSigmNNFactory - Can't build a network: the genome has 71 genes, fewer than the 72 it "
                   "needs."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        CaptureStatus status;
        NNTestContext context(c.inputs, c.outputs);
        PicSigmNNFactory factory(&context);
        std::unique_ptr<Genome> genome = UniformGenome(c.genes, 1);
        std::unique_ptr<NeuralNetwork> network(factory.Create(genome.get()));
        EXPECT_EQ(nullptr, network);
        EXPECT_TRUE(status.Has(c.message)) << status.Dump();
    }
    // A missing genome, or a factory without a context, must give null instead of being
    // dereferenced. The context here fits the network, so the null genome is the sole reason for
    // the first refusal.
    NNTestContext context(6, 2);
    PicSigmNNFactory factory(&context);
    EXPECT_EQ(nullptr, factory.Create(nullptr));
    PicSigmNNFactory alone(nullptr);
    std::unique_ptr<Genome> genome = UniformGenome(72, 1);
    EXPECT_EQ(nullptr, alone.Create(genome.get()));
}
