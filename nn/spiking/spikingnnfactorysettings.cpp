// The spiking factory's settings attributes.
#include <climits>
#include <cmath>

#include "nn/spiking/spikingnn.h"
#include "nn/spiking/spikingnnfactory.h"
#include "utils/statusline.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

namespace
{
// Sets the order in which the parameter attributes are written. Loading finds attributes by name,
// so it doesn't depend on this order.
const ParamScope SCOPES[] = {PARAM_NEURALNETWORK, PARAM_NEURON, PARAM_SYNAPSE};

void ReportInvalid(const wxString& name, const wxString& value, const wxString& expected, const wxString& kept)
{
    // Only reports; keeping the old value is up to the callers, which skip their assignment.
    StatusLine("SpikingNNFactory - Invalid value " + value + " for attribute " + name + " (" + expected +
               "), keeping " + kept + ".");
}

// Reads the integer attribute `name` into `value` when it lies in
// [min, max]; false (with a status line) when it is missing or out of range.
bool ReadRanged(XMLElement* element, const wxString& name, long min, long max, long current, long& value)
{
    // The output argument is written only on success, so callers must use it only after a true
    // result. Current serves for the message and never replaces a bad value.
    long read = current;
    // Read wide, so that a value like 257 is not taken for its low byte.
    if (!element->ReadLong(name, read))
    {
        XMLElement::ReportMissing(element, name);
        return false;
    }
    // Both ends are allowed: an internal_size of 50 is taken and 51 refused. Callers rely on this
    // test when they cast the number to a narrower type or an enum.
    if (read < min || read > max)
    {
        ReportInvalid(name, wxString::Format("%ld", read),
                      wxString::Format("an integer between %ld and %ld", min, max),
                      wxString::Format("%ld", current));
        return false;
    }
    value = read;
    return true;
}

// Reads a finite float; false (with a status line) when it is missing or
// not a finite number.
bool ReadFinite(XMLElement* element, const wxString& name, float current, float& value)
{
    double read = current;
    if (!element->ReadDouble(name, read))
    {
        XMLElement::ReportMissing(element, name);
        return false;
    }
    // The limit lies just below the largest float, about 3.4e38, so the narrowing below can't
    // overflow. A value of 1e39 is finite as a double but is refused here.
    if (!std::isfinite(read) || std::fabs(read) > 3.0e38)
    {
        // Shows the text as it stands in the attribute, which exists at this point because it was
        // read above.
        ReportInvalid(name, element->GetAttribute(name)->GetValue(), "a finite number",
                      wxString::Format("%f", (double)current));
        return false;
    }
    value = (float)read;
    return true;
}
} // namespace

XMLElement* SpikingNNFactory::SaveSelf()
{
    // The names written here must match those in Load and LoadLayoutParameters, or a saved setting
    // comes back as missing.
    XMLElement* element = new XMLElement(GetXMLName());
    element->AddAttribute(new XMLAttribute("internal_size", (int)mInternalSize));
    element->AddAttribute(new XMLAttribute("receptor_type", (int)mReceptorType));
    element->AddAttribute(new XMLAttribute("output_ac_type", (int)mOutputACType));
    // These two values are static in SpikingNN, so what is saved is the setting in force now,
    // whichever factory set it.
    element->AddAttribute(new XMLAttribute("update_cycle", (int)SpikingNN::GetUpdatesPerCycle()));
    element->AddAttribute(new XMLAttribute("window_length", (int)SpikingNN::GetOutputWindowLen()));
    element->AddAttribute(new XMLAttribute("topology_type", (int)mTopologyType));
    element->AddAttribute(new XMLAttribute("regulator", (unsigned char)mRegulatorType));
    GenomeLayout& layout = *mGenomeLayout;
    for (ParamScope scope : SCOPES)
        for (unsigned i = 0; i < layout.GetParameterNumber(scope); ++i)
        {
            // The attribute names carry no scope, as in Sign_bits or Threshold_max, so parameter
            // names must differ across all three scopes.
            const wxString name = layout.GetParameterName(scope, i);
            element->AddAttribute(new XMLAttribute(name + "_bits", layout.GetParameterEncodingSize(scope, i)));
            element->AddAttribute(new XMLAttribute(name + "_default_value", layout.GetParameterDefaultValue(scope, i)));
            if (layout.GetParameterAnalog(scope, i))
            {
                element->AddAttribute(new XMLAttribute(name + "_min", layout.GetAnalogParameterLowBound(scope, i)));
                element->AddAttribute(new XMLAttribute(name + "_max", layout.GetAnalogParameterHighBound(scope, i)));
            }
            else
            {
                // A digital parameter has a lower bound only, so no _max attribute is written or
                // expected.
                element->AddAttribute(new XMLAttribute(name + "_min", layout.GetDigitalParameterLowBound(scope, i)));
            }
        }
    return element;
}

void SpikingNNFactory::Load(XMLElement* element, XMLLoader*)
{
    if (!element)
        return;
    // Shared by all the reads below, each of which uses it only right after a successful one. A
    // bad attribute therefore affects its own setting and no other.
    long value = 0;
    if (ReadRanged(element, "internal_size", 0, MAX_INTERNAL_SIZE, mInternalSize, value))
        mInternalSize = (unsigned char)value;
    if (ReadRanged(element, "receptor_type", NTYPE_SPIKING_RATE_RECEPTOR, NTYPE_SPKING_RATE_PATTERN_RECEPTOR,
                   mReceptorType, value))
        mReceptorType = (NeuronType)value;
    if (ReadRanged(element, "output_ac_type", NTYPE_SPIKING_RATE_AC, NTYPE_SPIKING_01_AC, mOutputACType, value))
        mOutputACType = (NeuronType)value;
    // Loading these two changes the static values in SpikingNN, and so reaches beyond this
    // factory.
    if (ReadRanged(element, "update_cycle", 1, SpikingNNGlobals::MAX_UPDATES_PER_CYCLE,
                   SpikingNN::GetUpdatesPerCycle(), value))
        SpikingNN::SetUpdatesPerCycle((unsigned short)value);
    if (ReadRanged(element, "window_length", 1, SpikingNNGlobals::MAX_OUTPUT_WINDOW_LEN,
                   SpikingNN::GetOutputWindowLen(), value))
        SpikingNN::SetOutputWindowLen((unsigned short)value);
    if (ReadRanged(element, "topology_type", SpikingNNTopology::FIRST_TYPE, SpikingNNTopology::LAST_TYPE,
                   mTopologyType, value))
        mTopologyType = (SpikingNNTopologyType)value;
    // Goes through the setter because a regulator object has to be created along with the type.
    // The other members are assigned directly.
    if (ReadRanged(element, "regulator", REGULATOR_NONE, REGULATOR_THRESHOLD, mRegulatorType, value))
        SetRegulatorType((RegulatorType)value);
    LoadLayoutParameters(element);
    // Set even when nothing was accepted, so the next GetNNTopology call builds from whatever
    // values now hold.
    mParameterChanged = true;
}

void SpikingNNFactory::LoadLayoutParameters(XMLElement* element)
{
    // Walks the parameters the constructor put into the layout, not the element's attributes, so
    // an attribute with an unknown name is ignored without a message.
    GenomeLayout& layout = *mGenomeLayout;
    for (ParamScope scope : SCOPES)
        for (unsigned i = 0; i < layout.GetParameterNumber(scope); ++i)
        {
            const wxString name = layout.GetParameterName(scope, i);
            const bool analog = layout.GetParameterAnalog(scope, i);
            long bits = 0;
            if (ReadRanged(element, name + "_bits", 0, MAX_PARAM_BITS, layout.GetParameterEncodingSize(scope, i),
                           bits))
                layout.SetParameterEncodingSize(scope, i, (unsigned char)bits);

            const float currentDefault = layout.GetParameterDefaultValue(scope, i);
            float fixed = currentDefault;
            // A Delay_default_value of 2.5 is finite but no integer, so it is reported and the
            // current value stays. For an analog parameter 2.5 is accepted, and no dialog range
            // applies.
            if (ReadFinite(element, name + "_default_value", currentDefault, fixed))
            {
                // A digital value is an integer of the dialog's range.
                if (!analog && (fixed != std::floor(fixed) || fixed < MIN_DIGITAL_DEFAULT || fixed > MAX_DIGITAL_DEFAULT))
                    ReportInvalid(name + "_default_value", wxString::Format("%f", (double)fixed),
                                  wxString::Format("an integer between %d and %d", MIN_DIGITAL_DEFAULT,
                                                   MAX_DIGITAL_DEFAULT),
                                  wxString::Format("%d", (int)currentDefault));
                else
                    layout.SetParameterDefaultValue(scope, i, fixed);
            }

            if (analog)
            {
                // Reused for both bounds; since it is passed on only after a successful read, a
                // missing _max can't pick up the value of _min.
                float bound = 0.0f;
                if (ReadFinite(element, name + "_min", layout.GetAnalogParameterLowBound(scope, i), bound))
                    layout.SetAnalogParameterLowBound(scope, i, bound);
                if (ReadFinite(element, name + "_max", layout.GetAnalogParameterHighBound(scope, i), bound))
                    layout.SetAnalogParameterHighBound(scope, i, bound);
            }
            else
            {
                long bound = 0;
                // The limits make the cast to int exact. Where long has 64 bits, 3000000000 is
                // refused instead of wrapping to a negative bound.
                if (ReadRanged(element, name + "_min", INT_MIN, INT_MAX, layout.GetDigitalParameterLowBound(scope, i),
                               bound))
                    layout.SetDigitalParameterLowBound(scope, i, (int)bound);
            }
        }
}
