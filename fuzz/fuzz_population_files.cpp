// Population files, individual files and the genome lines they are made
// of. The first byte chooses the genome length the reader expects; the
// rest is the file. A population that loads is saved again and must load
// back bit for bit.
#include <memory>

#include <wx/textfile.h>

#include "ga/genome.h"
#include "ga/individual.h"
#include "ga/population.h"
#include "support/fuzzsupport.h"

namespace
{
bool SameGenome(const Genome* a, const Genome* b)
{
    if (!a || !b || a->GetLength() != b->GetLength())
        return false;
    for (unsigned short i = 0; i < a->GetLength(); ++i)
        if (a->GetValue(i) != b->GetValue(i))
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Init();
    if (size < 1)
        return 0;
    const unsigned short genomeLength = data[0];
    const wxString path = fuzzsupport::WriteScratch(data + 1, size - 1);

    std::unique_ptr<Individual> individual(Individual::LoadFromDisk(path, genomeLength));
    if (individual && (!individual->GetGenome() || individual->GetGenome()->GetLength() != genomeLength))
        fuzzsupport::Fail("an individual of another genome length loaded");

    // Every line as a genome line, as the population reader goes through them.
    wxTextFile text;
    if (text.Open(path))
        for (size_t line = 0; line < text.GetLineCount() && line < 1000; ++line)
            delete Genome::ReadFromFile(&text, genomeLength);

    std::unique_ptr<Population> population(Population::LoadFromDisk(path, genomeLength));
    if (!population)
        return 0;
    const wxString copy = fuzzsupport::WriteScratch(nullptr, 0, 1);
    if (population->SaveToDisk(copy) != 0)
        fuzzsupport::Fail("a loaded population could not be saved");
    std::unique_ptr<Population> again(Population::LoadFromDisk(copy, genomeLength));
    if (!again || again->GetSize() != population->GetSize() ||
        again->GetCurGeneration() != population->GetCurGeneration())
        fuzzsupport::Fail("a saved population does not load back");
    for (unsigned short i = 0; i < population->GetSize(); ++i)
        if (!SameGenome(population->GetIndividual(i)->GetGenome(), again->GetIndividual(i)->GetGenome()))
            fuzzsupport::Fail("a saved genome does not load back bit for bit");
    return 0;
}
