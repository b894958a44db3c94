#include "app/batchmode.h"

#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/textfile.h>

#include "app/ibatchhost.h"
#include "utils/filenames.h"
#include "utils/filewriter.h"
#include "utils/statusline.h"

namespace
{
// Local date and time as the batch log shows them.
wxString Now()
{
    return wxDateTime::Now().Format("%c");
}
}

BatchMode::BatchMode(IBatchHost* host, unsigned long pauseMs) : mHost(host), mPauseMs(pauseMs), mActive(false) {}

BatchMode::~BatchMode()
{
    CloseLog();
}

wxString BatchMode::NextOutputDirectory(const wxString& settingsPath)
{
    // A plain file of the name is in the way just as a directory is: it
    // could never be created, and the experiment would be skipped forever.
    return FirstFreeNumberedName(settingsPath);
}

bool BatchMode::ReadBatchFile(const wxString& path, std::vector<BatchRecord>& records)
{
    wxTextFile file;
    bool opened = false;
    {
        wxLogNull quiet;
        opened = FindControlCharacter(path) == wxString::npos && wxFileExists(path) && file.Open(path);
    }
    if (!opened)
        return false;
    const size_t count = file.GetLineCount();
    for (size_t i = 0; i < count; ++i)
    {
        const wxString line = file.GetLine(i);
        BatchRecord record;
        record.settingsPath = line;
        const size_t control = FindControlCharacter(line);
        if (control != wxString::npos)
        {
            // The file functions would read the name only up to a NUL.
            record.outcome = BATCH_BAD_NAME;
            StatusLine(wxString::Format("BatchMode - Line %lu of", (unsigned long)(i + 1)) + QuotedPath(path) +
                       wxString::Format(" holds a control character at position %lu, skipped:",
                                        (unsigned long)(control + 1)) +
                       QuotedPath(ShowControlCharacters(line)));
        }
        else if (wxFileExists(line))
        {
            record.outcome = BATCH_CANCELLED; // until its turn comes
            StatusLine("Added Experiment " + line);
        }
        else
        {
            record.outcome = BATCH_MISSING;
            // The last line is reported in other words.
            const bool last = i + 1 == count;
            StatusLine("The file" + QuotedPath(line) + (last ? " doesn't exist " : " doesn't seem to exist "));
        }
        records.push_back(record);
    }
    file.Close();
    return true;
}

void BatchMode::LoadBatchFile(const wxString& path)
{
    StatusLine("Reading batchFile : " + path);

    // A batch that is replaced ends without a finishing line.
    CloseLog();
    mActive = false;
    mPending.clear();
    mRecordIndex.clear();
    mRecords.clear();

    if (!ReadBatchFile(path, mRecords))
    {
        StatusLine("Couldn't open file" + QuotedPath(ShowControlCharacters(path)) + " for reading.");
    }
    else
    {
        mActive = true;
        OpenLog(LogPath(path));
        WriteLog("Log started at " + Now() + "\n");
        for (size_t i = 0; i < mRecords.size(); ++i)
        {
            if (mRecords[i].outcome != BATCH_CANCELLED)
                continue;
            mPending.push_back(mRecords[i].settingsPath);
            mRecordIndex.push_back(i);
            WriteLog("Added Experiment " + mRecords[i].settingsPath + "\n");
        }
    }

    StatusLine("End of batchFile");
    mHost->EnableStopBatch(true);
    RunNextExperiment();
}

void BatchMode::RunNextExperiment()
{
    while (true)
    {
        if (!mActive || mPending.empty())
        {
            Finish();
            return;
        }

        const wxString settings = mPending.front();
        const wxString directory = NextOutputDirectory(settings);
        if (directory.empty())
        {
            StatusLine("BatchMode - No free output directory for" + QuotedPath(settings) +
                       wxString::Format(": the numbers 0 to %lu are all taken. Move earlier runs away to run it.",
                                        FREE_NAME_LIMIT - 1));
            WriteLog(Now() + "ER No free output directory for " + settings + "\n");
            SetOutcome(BATCH_NO_DIRECTORY, wxString());
            mPending.pop_front();
            mRecordIndex.pop_front();
            continue;
        }
        bool created = false;
        {
            wxLogNull quiet;
            created = wxMkdir(directory, wxS_DIR_DEFAULT);
        }
        if (!created)
        {
            StatusLine("Unable to create directory : " + directory);
            WriteLog(Now() + "ER Unable to create directory : " + directory + "\n");
            SetOutcome(BATCH_NO_DIRECTORY, wxString());
            mPending.pop_front();
            mRecordIndex.pop_front();
            continue;
        }

        mHost->SetRunOutputDirectory(directory);
        StatusLine("Output directory set to " + directory);
        WriteLog(Now() + " -- Output directory set to " + directory + "\n");
        WriteLog(Now() + " -- Loading Settings : " + settings + "\n");
        if (!mHost->LoadSettingsFile(settings))
        {
            // Running with whatever settings happen to be current would put
            // another experiment's results under this file's name.
            StatusLine("BatchMode - Couldn't load settings from" + QuotedPath(settings) + ", experiment skipped.");
            WriteLog(Now() + "ER Unable to load settings : " + settings + "\n");
            {
                wxLogNull quiet;
                wxRmdir(directory); // still empty
            }
            SetOutcome(BATCH_NOT_LOADED, wxString());
            mPending.pop_front();
            mRecordIndex.pop_front();
            continue;
        }

        if (!mHost->WaitBeforeRun(mPauseMs))
        {
            StopBatch();
            return;
        }

        WriteLog(Now() + " -- Running evolution for " + settings + "\n");
        if (!mHost->StartEvolution())
        {
            // No end notice will come for a run that never began.
            WriteLog(Now() + "ER Unable to start evolution for " + settings + "\n");
            SetOutcome(BATCH_NOT_STARTED, directory);
            mPending.pop_front();
            mRecordIndex.pop_front();
            continue;
        }
        SetOutcome(BATCH_STARTED, directory);
        return;
    }
}

void BatchMode::NotifyExperimentFinished()
{
    if (!mActive)
        return;
    if (!mPending.empty())
    {
        mPending.pop_front();
        mRecordIndex.pop_front();
    }
    RunNextExperiment();
}

void BatchMode::StopBatch()
{
    // Without a list the end notice of the stopped run starts nothing.
    mActive = false;
    mPending.clear();
    mRecordIndex.clear();
    mHost->StopEvolution();
    mHost->EnableStopBatch(false);
    StatusLine("BatchMode finished : Stopped by user.");
    WriteLog(Now() + "BatchMode finished : Stopped by user" + "\n");
    CloseLog();
    mHost->RestoreOutputDirectory();
}

void BatchMode::Finish()
{
    StatusLine("BatchMode finished : No more experiment to launch.");
    WriteLog(Now() + " -- BatchMode finished : No more experiment to launch." + "\n");
    mHost->EnableStopBatch(false);
    mActive = false;
    mPending.clear();
    mRecordIndex.clear();
    CloseLog();
    mHost->RestoreOutputDirectory();
}

void BatchMode::SetOutcome(BatchOutcome outcome, const wxString& outputDirectory)
{
    if (mRecordIndex.empty())
        return;
    BatchRecord& record = mRecords[mRecordIndex.front()];
    record.outcome = outcome;
    record.outputDirectory = outputDirectory;
}

void BatchMode::OpenLog(const wxString& path)
{
    std::unique_ptr<AppendingFile> log = std::make_unique<AppendingFile>();
    if (log->Open(path))
        mLog = std::move(log);
    else
        StatusLine("BatchMode - Couldn't open the batch log" + QuotedPath(path) + " for appending.");
}

void BatchMode::CloseLog()
{
    if (!mLog)
        return;
    if (!mLog->Close())
        ReportLogFailure();
    mLog.reset();
}

void BatchMode::WriteLog(const wxString& text)
{
    if (!mLog)
        return;
    // Written line by line: the log tells what happened even when the
    // program ends abruptly.
    if (mLog->Write(text) && mLog->Flush())
        return;
    ReportLogFailure();
    mLog.reset();
}

void BatchMode::ReportLogFailure()
{
    // The runs go on: their own files say what became of them.
    StatusLineErr("BatchMode - Couldn't write the batch log" + QuotedPath(mLog->GetPath()) + ": " +
                      mLog->GetErrorText() + ". It is not written any further.",
                  1);
}
