#ifndef MORAVEL_TESTS_SUPPORT_SVGCHART_H
#define MORAVEL_TESTS_SUPPORT_SVGCHART_H

// Reads back what the fitness chart drew into an SVG file: the curves (the
// polylines inside the chart's frame, which is the only clipped part of the
// picture) with their stroke colours, and the texts.

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace svgchart
{

struct Curve
{
    std::string colour; // as "#RRGGBB"
    std::vector<std::pair<int, int>> points;
};

struct Text
{
    double x;
    double y;
    std::string text;
};

// The value of `name`="..." in the tag starting at `tag`.
inline std::string Attribute(const std::string& svg, size_t tag, const std::string& name)
{
    const size_t end = svg.find('>', tag);
    const size_t at = svg.find(" " + name + "=\"", tag);
    if (at == std::string::npos || at > end)
        return std::string();
    const size_t start = at + name.size() + 3;
    return svg.substr(start, svg.find('"', start) - start);
}

// "M10 10 L50 60 L90 20" as its vertices.
inline std::vector<std::pair<int, int>> Vertices(const std::string& d)
{
    std::vector<std::pair<int, int>> points;
    const char* p = d.c_str();
    while (*p)
    {
        if (*p == 'M' || *p == 'L')
        {
            char* end = nullptr;
            const long x = std::strtol(p + 1, &end, 10);
            const long y = std::strtol(end, &end, 10);
            points.emplace_back((int)x, (int)y);
            p = end;
        }
        else
            ++p;
    }
    return points;
}

// The curves in the order they were drawn (the chart draws its first curve
// last, on top).
inline std::vector<Curve> Curves(const std::string& svg)
{
    std::vector<Curve> curves;
    size_t at = svg.find("clip-path: url(");
    if (at == std::string::npos)
        return curves;
    std::string colour;
    while ((at = svg.find('<', at + 1)) != std::string::npos)
    {
        if (svg.compare(at, 3, "<g ") == 0)
        {
            const std::string style = Attribute(svg, at, "style");
            const size_t stroke = style.find("stroke:#");
            colour = stroke == std::string::npos ? std::string() : style.substr(stroke + 7, 7);
        }
        else if (svg.compare(at, 6, "<path ") == 0)
        {
            curves.push_back({colour, Vertices(Attribute(svg, at, "d"))});
        }
    }
    return curves;
}

inline std::vector<Text> Texts(const std::string& svg)
{
    std::vector<Text> texts;
    size_t at = 0;
    while ((at = svg.find("<text ", at)) != std::string::npos)
    {
        const size_t start = svg.find('>', at) + 1;
        const size_t end = svg.find("</text>", start);
        texts.push_back({std::atof(Attribute(svg, at, "x").c_str()), std::atof(Attribute(svg, at, "y").c_str()),
                         svg.substr(start, end - start)});
        at = end;
    }
    return texts;
}

inline bool HasText(const std::string& svg, const std::string& text)
{
    for (const Text& t : Texts(svg))
        if (t.text == text)
            return true;
    return false;
}

} // namespace svgchart

#endif
