#include "app/chartsvgfile.h"

#include <cmath>
#include <string>

#include <wx/brush.h>
#include <wx/dcsvg.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/log.h>
#include <wx/pen.h>

#include "app/fitnesschart.h"
#include "utils/filewriter.h"
#include "utils/statusline.h"

namespace
{
const int FONT_POINTS = 10;

wxFont ChartFont()
{
    return wxFont(wxFontInfo(FONT_POINTS).Family(wxFONTFAMILY_SWISS));
}

// The SVG device context measures text with a screen device context, and
// starts from the toolkit's default font; both need a display. The default
// font is given beforehand (only where nobody has asked the toolkit for it
// yet), and text is measured with the sizes of an average sans-serif font
// instead. The browser renders the text in its own font anyway; the width
// goes into the file as the text's length, so labels keep the room the
// layout gave them.
class StockFontSeed : public wxStockGDI
{
public:
    static void GiveDefaultFont()
    {
        if (!ms_stockObject[FONT_NORMAL])
            ms_stockObject[FONT_NORMAL] = new wxFont(ChartFont());
    }
};

class DisplaylessSvgImpl : public wxSVGFileDCImpl
{
public:
    DisplaylessSvgImpl(wxSVGFileDC* owner, const wxString& filename, int width, int height, const wxString& title)
        : wxSVGFileDCImpl(owner, filename, width, height, 72.0, title)
    {
    }

    wxCoord GetCharHeight() const override { return LineHeight(GetFont()); }
    wxCoord GetCharWidth() const override { return (wxCoord)std::ceil(Points(GetFont()) * 0.55); }

    void DoGetTextExtent(const wxString& text, wxCoord* x, wxCoord* y, wxCoord* descent, wxCoord* externalLeading,
                         const wxFont* font) const override
    {
        const wxFont& used = font && font->IsOk() ? *font : GetFont();
        const double points = Points(used);
        // Average advance of a sans-serif face; bold runs wider.
        const double advance = points * (used.GetWeight() >= wxFONTWEIGHT_BOLD ? 0.6 : 0.55);
        if (x)
            *x = (wxCoord)std::ceil(advance * text.length());
        if (y)
            *y = LineHeight(used);
        if (descent)
            *descent = (wxCoord)std::ceil(points * 0.25);
        if (externalLeading)
            *externalLeading = 0;
    }

private:
    // The font's size in units of the picture: the file gives it in
    // points, which SVG renders at 4/3 units each.
    static double Points(const wxFont& font)
    {
        return (font.IsOk() ? font.GetFractionalPointSize() : FONT_POINTS) * 4.0 / 3.0;
    }
    static wxCoord LineHeight(const wxFont& font) { return (wxCoord)std::ceil(Points(font) * 1.25); }
};

// An SVG device context that works without a display. The drawing code of
// the SVG context refers back to its owner only as a wxDC.
class DisplaylessSvgDC : public wxDC
{
public:
    // `title` becomes the document's <title>, which browsers show on the tab.
    DisplaylessSvgDC(const wxString& filename, int width, int height, const wxString& title)
        : wxDC(new DisplaylessSvgImpl(reinterpret_cast<wxSVGFileDC*>(this), filename, width, height, title))
    {
    }
};

bool ReadWhole(const wxString& path, std::string& content)
{
    wxLogNull quiet;
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return false;
    char buffer[8192];
    size_t got = 0;
    while ((got = file.Read(buffer, sizeof buffer)) > 0)
        content.append(buffer, got);
    return !file.Error();
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
} // namespace

bool WriteChartSvg(FitnessChart& chart, const wxString& path, wxString& error, int width, int height)
{
    error.clear();
    // The SVG context writes its own file, unchecked: it draws into a
    // scratch file, which is checked whole and then written under the final
    // name the program's checked way.
    wxString scratch;
    {
        wxLogNull quiet;
        scratch = wxFileName::CreateTempFileName("moravel-chart");
    }
    if (scratch.empty())
    {
        error = QuotedPath(path) + " (no scratch file for drawing)";
        return false;
    }
    StockFontSeed::GiveDefaultFont();
    {
        DisplaylessSvgDC dc(scratch, width, height, chart.GetTitle());
        dc.SetFont(ChartFont());
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(0, 0, width, height);
        chart.Paint(dc, wxRect(12, 10, width - 24, height - 20));
    }
    std::string content;
    const bool drawn = ReadWhole(scratch, content) && EndsWith(content, "</svg>\n");
    {
        wxLogNull quiet;
        wxRemoveFile(scratch);
    }
    if (!drawn)
    {
        error = QuotedPath(path) + " (the drawing could not be completed in the temporary directory)";
        return false;
    }

    ReplacingFile file;
    if (file.Open(path, ReplacingFile::NO_SYNC) && file.Write(content) && file.Commit())
        return true;
    error = QuotedPath(path) + " (" + file.GetErrorText() + ")";
    return false;
}
