#include "ga/individual.h"

#include <wx/file.h>
#include <wx/log.h>
#include <wx/textfile.h>

#include "utils/logger.h"
#include "utils/statusline.h"

Individual::Individual(Genome* genome)
    : mGenome(genome), mFitness(0.0f), mNumEpochs(2)
{
}

Genome* Individual::GetGenome() const
{
    return mGenome.get();
}

void Individual::SetGenome(Genome* genome)
{
    if (genome != mGenome.get())
        mGenome.reset(genome);
}

float Individual::GetFitness() const
{
    return mFitness;
}

void Individual::SetFitness(float fitness)
{
    mFitness = fitness;
}

unsigned short Individual::GetNumEpochs() const
{
    return mNumEpochs;
}

float* Individual::GetEpochFitness() const
{
    return mEpochFitness.get();
}

unsigned short* Individual::GetEpochCycles() const
{
    return mEpochCycles.get();
}

void Individual::ResetEpochs(unsigned short numEpochs)
{
    mFitness = 0.0f;
    mNumEpochs = numEpochs;
    mEpochFitness.reset(new float[numEpochs]());
    mEpochCycles.reset(new unsigned short[numEpochs]());
}

void Individual::SetEpochResult(unsigned short epoch, unsigned short cycles, float fitness)
{
    if (!mEpochFitness || !mEpochCycles || epoch >= mNumEpochs)
        return;
    mEpochCycles[epoch] = cycles;
    mEpochFitness[epoch] = fitness;
}

signed char Individual::SaveToDisk(wxString path) const
{
    wxLogNull noLog;
    wxFile file;
    if (!file.Create(path, true))
    {
        StatusLine("Individual - Couldn't open file" + QuotedPath(path) + " for writing.");
        return 1;
    }
    if (WriteToFile(&file) != 0 || !file.Close())
    {
        StatusLine("Individual - Error while writing file" + QuotedPath(path) + ".");
        return 1;
    }
    return 0;
}

Individual* Individual::LoadFromDisk(wxString path, unsigned short genomeLength)
{
    wxTextFile file;
    bool opened;
    {
        wxLogNull noLog;
        opened = wxFileExists(path) && file.Open(path);
    }
    if (!opened)
    {
        StatusLine("Individual - Couldn't open file" + QuotedPath(path) + " for reading.");
        return nullptr;
    }
    file.GoToLine(0);
    return ReadFromFile(&file, genomeLength);
}

signed char Individual::WriteToFile(wxFile* file) const
{
    if (!mGenome)
        return 1;
    return mGenome->WriteToFile(file);
}

Individual* Individual::ReadFromFile(wxTextFile* file, unsigned short genomeLength)
{
    Genome* genome = Genome::ReadFromFile(file, genomeLength);
    if (!genome)
        return nullptr;
    return new Individual(genome);
}

void Individual::Log(Logger* logger) const
{
    if (!logger)
        return;
    wxString line;
    for (unsigned short e = 0; e < mNumEpochs; ++e)
        line << wxString::Format("%d ", mEpochCycles ? (int)mEpochCycles[e] : 0);
    for (unsigned short e = 0; e < mNumEpochs; ++e)
        line << wxString::Format("%.3f ", mEpochFitness ? (double)mEpochFitness[e] : 0.0);
    line << wxString::Format("%.3f\n", (double)mFitness);
    logger->WriteString(line);
}
