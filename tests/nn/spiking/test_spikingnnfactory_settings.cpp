// The spiking factory's settings attributes: the saved text, a round trip
// with non-default values, and loaded values the dialogs would refuse.
#include <string>

#include <gtest/gtest.h>

#include "nn/nntestcontext.h"
#include "nn/spiking/spikingnn.h"
#include "nn/spiking/spikingnnfactory.h"
#include "spikingtesthelpers.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"

namespace
{

// Checks the factory's settings as saved text and as loaded state. The tests save a factory,
// sometimes edit the text, load it into the same or a second factory and compare either single
// values or the newly saved text. This constant is the exact attribute list of an unchanged
// factory when both static SpikingNN settings are 20, so tests relying on those numbers set them
// first. Loading also writes these statics, which is why a second factory alone does not isolate a
// test. Digital parameters such as Sign have only a _min, analog ones also a _max.
const std::string DEFAULT_ATTRIBUTES =
    "internal_size=\"0\" receptor_type=\"10\" output_ac_type=\"30\" update_cycle=\"20\" window_length=\"20\" "
    "topology_type=\"1\" regulator=\"1\" "
    "Sign_bits=\"1\" Sign_default_value=\"1.000000\" Sign_min=\"0\" "
    "Threshold_bits=\"0\" Threshold_default_value=\"0.500000\" Threshold_min=\"0.000000\" "
    "Threshold_max=\"2.000000\" "
    "MembraneTimeC_bits=\"0\" MembraneTimeC_default_value=\"4.000000\" MembraneTimeC_min=\"1.000000\" "
    "MembraneTimeC_max=\"10.000000\" "
    "Existence_bits=\"1\" Existence_default_value=\"1.000000\" Existence_min=\"0\" "
    "Strength_bits=\"0\" Strength_default_value=\"1.000000\" Strength_min=\"0.000000\" "
    "Strength_max=\"1.000000\" "
    "Delay_bits=\"0\" Delay_default_value=\"2.000000\" Delay_min=\"0\" "
    "TimeC_bits=\"0\" TimeC_default_value=\"10.000000\" TimeC_min=\"1.000000\" TimeC_max=\"20.000000\"";

// The searched text runs from the element name to the closing bracket, so an added, missing or
// reordered attribute fails, and so does a change in number format.
TEST(SpikingNNFactorySettingsTest, SavesEveryAttributeInItsOrder)
{
    RestoreSpikingGlobals restore;
    SpikingNN::SetUpdatesPerCycle(20);
    SpikingNN::SetOutputWindowLen(20);
    NNTestContext context(8, 2);
    SpikingNNFactory factory(&context);
    const std::string text = SaveToText(factory);
    EXPECT_NE(std::string::npos, text.find("<nn-spiking " + DEFAULT_ATTRIBUTES + ">")) << text;
}

// Saves changed settings, loads them into a new factory and checks that saving again gives the
// same text, then that the values really arrived.
TEST(SpikingNNFactorySettingsTest, RoundTripKeepsNonDefaultValues)
{
    RestoreSpikingGlobals restore;
    NNTestContext context(3, 2);
    SpikingNNFactory original(&context);
    original.SetInternalSize(4);
    original.SetReceptorType(NTYPE_SPIKING_DELAY_RECEPTOR);
    original.SetOutputACType(NTYPE_SPIKING_DELAY_AC);
    original.SetTopologyType(SPTOPO_NO_DIRECT_CONNECT_NO_RECURENT);
    original.SetRegulatorType(REGULATOR_THRESHOLD);
    SpikingNN::SetUpdatesPerCycle(30);
    SpikingNN::SetOutputWindowLen(15);
    // Changes go straight into the layout the factory owns, covering an encoding size, analog
    // bounds, a digital low bound and fixed values. Indices are positions within the neuron or
    // synapse group.
    GenomeLayout* layout = original.GetGenomeLayout();
    layout->SetParameterEncodingSize(PARAM_NEURON, 1, 5);   // Threshold
    layout->SetAnalogParameterLowBound(PARAM_NEURON, 1, 0.25f);
    layout->SetAnalogParameterHighBound(PARAM_NEURON, 1, 1.75f);
    layout->SetParameterDefaultValue(PARAM_NEURON, 2, 6.5f); // MembraneTimeC
    layout->SetParameterEncodingSize(PARAM_SYNAPSE, 0, 0);  // Existence
    layout->SetParameterEncodingSize(PARAM_SYNAPSE, 2, 3);  // Delay
    layout->SetDigitalParameterLowBound(PARAM_SYNAPSE, 2, -2);
    layout->SetParameterDefaultValue(PARAM_SYNAPSE, 2, 7.0f);
    const std::string saved = SaveToText(original);

    // Another program run: the shared settings back at their defaults.
    SpikingNN::SetUpdatesPerCycle(20);
    // Without this reset the statics would still be 30 and 15, and the checks below would pass
    // even if loading ignored them.
    SpikingNN::SetOutputWindowLen(20);
    SpikingNNFactory loaded(&context);
    // Has to exist before the load so that it catches the status lines the load writes.
    CaptureStatus status;
    ASSERT_TRUE(LoadFromText(saved, loaded));
    EXPECT_FALSE(status.Contains("SpikingNNFactory") || status.Contains("XMLElement")) << status.Dump();
    // One text comparison covers every saved attribute; the single checks after it guard against a
    // value that is merely written back but not usable.
    EXPECT_EQ(saved, SaveToText(loaded));
    EXPECT_EQ(4, loaded.GetInternalSize());
    EXPECT_EQ(NTYPE_SPIKING_DELAY_RECEPTOR, loaded.GetReceptorType());
    EXPECT_EQ(NTYPE_SPIKING_DELAY_AC, loaded.GetOutputACType());
    EXPECT_EQ(SPTOPO_NO_DIRECT_CONNECT_NO_RECURENT, loaded.GetTopologyType());
    EXPECT_EQ(REGULATOR_THRESHOLD, loaded.GetRegulatorType());
    // The type alone is not enough: loading must also create the regulator object that belongs to
    // it.
    ASSERT_TRUE(loaded.GetRegulator());
    EXPECT_EQ(REGULATOR_THRESHOLD, loaded.GetRegulator()->GetType());
    EXPECT_EQ(30, SpikingNN::GetUpdatesPerCycle());
    EXPECT_EQ(15, SpikingNN::GetOutputWindowLen());
    GenomeLayout* l = loaded.GetGenomeLayout();
    EXPECT_EQ(5, l->GetParameterEncodingSize(PARAM_NEURON, 1));
    EXPECT_EQ(0.25f, l->GetAnalogParameterLowBound(PARAM_NEURON, 1));
    EXPECT_EQ(1.75f, l->GetAnalogParameterHighBound(PARAM_NEURON, 1));
    EXPECT_EQ(6.5f, l->GetParameterDefaultValue(PARAM_NEURON, 2));
    EXPECT_EQ(0, l->GetParameterEncodingSize(PARAM_SYNAPSE, 0));
    EXPECT_EQ(3, l->GetParameterEncodingSize(PARAM_SYNAPSE, 2));
    EXPECT_EQ(-2, l->GetDigitalParameterLowBound(PARAM_SYNAPSE, 2));
    EXPECT_EQ(7.0f, l->GetParameterDefaultValue(PARAM_SYNAPSE, 2));
    // The loaded settings make the genome: 6 neurons x (1 + 5) genes, and
    // 3 genes for each of the 4 x 6 + 4 x 4 + 2 evolvable slots.
    EXPECT_TRUE(loaded.GetParameterChanged());
    // Sign has 1 gene and Threshold 5, so 6 neurons give 36. Existence was set to 0 and Delay to
    // 3, so 42 slots give 126, and the total is 162.
    EXPECT_EQ(6 * 6 + 3 * 42, loaded.GetGenomeLength());
    EXPECT_EQ(original.GetGenomeLength(), loaded.GetGenomeLength());
}

// Loads twice into one factory that already has a regulator: first the same type, which must leave
// one in place, then none, which must remove it.
TEST(SpikingNNFactorySettingsTest, LoadingReplacesTheRegulator)
{
    NNTestContext context(3, 2);
    SpikingNNFactory factory(&context);
    factory.SetRegulatorType(REGULATOR_THRESHOLD);
    Regulator* before = factory.GetRegulator();
    ASSERT_TRUE(before);
    std::string text = SaveToText(factory);
    ASSERT_TRUE(LoadFromText(text, factory));
    ASSERT_TRUE(factory.GetRegulator());

    const std::string none = "regulator=\"1\"";
    const size_t at = text.find("regulator=\"2\"");
    ASSERT_NE(std::string::npos, at);
    // Both attribute texts are 13 characters long, so replacing none.size() characters swaps
    // exactly this attribute and leaves the rest of the text alone.
    text.replace(at, none.size(), none);
    ASSERT_TRUE(LoadFromText(text, factory));
    EXPECT_EQ(nullptr, factory.GetRegulator());
    EXPECT_EQ(REGULATOR_NONE, factory.GetRegulatorType());
}

// One attribute of the saved element and the text to put in its place. The value is a string so
// that it can hold numbers too large for the setting's type.
struct InvalidCase
{
    const char* attribute;
    const char* value;
};

class SpikingNNFactoryInvalidLoadTest : public ::testing::TestWithParam<InvalidCase>
{
};

// A value the dialogs would refuse keeps the current one, with a status
// line naming the attribute; the other attributes still load.
TEST_P(SpikingNNFactoryInvalidLoadTest, KeepsTheCurrentValueAndSaysSo)
{
    RestoreSpikingGlobals restore;
    SpikingNN::SetUpdatesPerCycle(20);
    SpikingNN::SetOutputWindowLen(20);
    const InvalidCase& c = GetParam();
    NNTestContext context(3, 2);
    SpikingNNFactory factory(&context);
    // Taken after the statics are set to 20; it serves both as the text to edit and as the basis
    // of the expected result.
    const std::string defaults = SaveToText(factory);

    // When internal_size is itself the invalid attribute it cannot carry the valid change as well,
    // so those cases expect the defaults unchanged.
    const bool internal = std::string(c.attribute) == "internal_size";
    // Besides the invalid value one valid change, which must be taken.
    std::string text = defaults;
    if (!internal)
        text.replace(text.find("internal_size=\"0\""), 17, "internal_size=\"2\"");
    // The leading space makes the whole name match: without it, TimeC_bits would be found inside
    // MembraneTimeC_bits, which comes earlier in the text.
    const std::string key = std::string(" ") + c.attribute + "=\"";
    const size_t at = text.find(key);
    ASSERT_NE(std::string::npos, at) << c.attribute;
    const size_t valueStart = at + key.size();
    // Replaces everything up to the closing quote, so old and new value may differ in length, as
    // when TimeC_bits goes from 0 to 300.
    text.replace(valueStart, text.find('"', valueStart) - valueStart, c.value);

    CaptureStatus status;
    ASSERT_TRUE(LoadFromText(text, factory));
    // The name is matched between " for attribute " and " (", so a message about a longer name
    // does not count.
    EXPECT_TRUE(status.Contains(std::string("SpikingNNFactory - Invalid value ")) &&
                status.Contains(std::string(" for attribute ") + c.attribute + " ("))
        << status.Dump();
    std::string expected = defaults;
    if (!internal)
    {
        EXPECT_EQ(2, factory.GetInternalSize());
        expected.replace(expected.find("internal_size=\"0\""), 17, "internal_size=\"2\"");
    }
    // The full text shows that the refused value left no trace and that no other attribute changed
    // with it.
    EXPECT_EQ(expected, SaveToText(factory));
}

// Many cases lie just past a limit, such as 51 or 5001. Receptor type 30 is a valid converter type
// but no receptor, 0.5 is no whole number for the digital Sign, and 1e39 exceeds the largest
// float, about 3.4e38. Attributes repeat, so the case names use the index to stay unique.
INSTANTIATE_TEST_SUITE_P(
    Attributes, SpikingNNFactoryInvalidLoadTest,
    ::testing::Values(InvalidCase{"internal_size", "51"}, InvalidCase{"internal_size", "-1"},
                      InvalidCase{"receptor_type", "14"}, InvalidCase{"receptor_type", "30"},
                      InvalidCase{"output_ac_type", "29"}, InvalidCase{"update_cycle", "0"},
                      InvalidCase{"update_cycle", "5001"}, InvalidCase{"window_length", "2501"},
                      InvalidCase{"topology_type", "7"}, InvalidCase{"topology_type", "0"},
                      InvalidCase{"regulator", "3"}, InvalidCase{"Sign_bits", "17"},
                      InvalidCase{"TimeC_bits", "300"}, InvalidCase{"Threshold_min", "1e39"},
                      InvalidCase{"Strength_max", "-1e40"}, InvalidCase{"Delay_default_value", "10001"},
                      InvalidCase{"Sign_default_value", "0.5"}, InvalidCase{"Delay_min", "99999999999"}),
    [](const ::testing::TestParamInfo<InvalidCase>& info) { return "case" + std::to_string(info.index); });

// The element has a single attribute, yet loading succeeds: the receptor type changes from 10 to
// 11 and the rest stays.
TEST(SpikingNNFactorySettingsTest, MissingAttributesKeepTheCurrentValues)
{
    NNTestContext context(3, 2);
    SpikingNNFactory factory(&context);
    // Differs from the initial 0, so the check below separates keeping the current value from
    // falling back to a default.
    factory.SetInternalSize(3);
    const std::string before = SaveToText(factory);
    CaptureStatus status;
    ASSERT_TRUE(LoadFromText("<nn-spiking receptor_type=\"11\">\n</nn-spiking>\n", factory));
    EXPECT_EQ(NTYPE_SPIKING_RATE_RECEPTOR_NOREFRAC, factory.GetReceptorType());
    EXPECT_EQ(3, factory.GetInternalSize());
    // Absent attributes are reported by name; these two are the first and the last of the saved
    // order.
    EXPECT_TRUE(status.Contains("internal_size")) << status.Dump();
    EXPECT_TRUE(status.Contains("TimeC_max")) << status.Dump();
}

} // namespace
