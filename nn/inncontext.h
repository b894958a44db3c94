#ifndef MORAVEL_NN_INNCONTEXT_H
#define MORAVEL_NN_INNCONTEXT_H

#include <wx/string.h>

// What a network factory needs to know of the program's current settings:
// the current experiment fixes how many inputs and outputs its networks
// have, and per-individual logs go into the output directory. The model
// settings implement it; tests give a small fixed one.
class INNContext
{
public:
    virtual ~INNContext() = default;
    virtual unsigned char GetNumSensorNeurons() = 0;
    virtual unsigned char GetNumOutputNeurons() = 0;
    virtual wxString GetOutputDirectory() = 0;
};

#endif
