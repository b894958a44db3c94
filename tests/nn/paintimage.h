#ifndef MORAVEL_TESTS_NN_PAINTIMAGE_H
#define MORAVEL_TESTS_NN_PAINTIMAGE_H

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "nn/neuralnetwork.h"

// The network's architecture (or its activity) painted at the origin of a
// white bitmap of the size the network asks for.
inline wxImage PaintToImage(NeuralNetwork& network, bool architecture)
{
    const wxSize wanted = architecture ? network.GetPaintArchitectureSize() : network.GetPaintActivitySize();
    wxBitmap bitmap(wanted.GetWidth(), wanted.GetHeight(), 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        wxPoint origin(0, 0);
        wxSize size = wanted;
        if (architecture)
            network.PaintArchitecture(dc, origin, size);
        else
            network.PaintActivity(dc, origin, size);
    }
    return bitmap.ConvertToImage();
}

#endif
