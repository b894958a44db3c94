#include "app/batchmode.h"

#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/textfile.h>

#include "app/ibatchhost.h"
#include "app/numberedname.h"
#include "utils/statusline.h"

namespace
{
// Local date and time as the batch log shows them.
wxString Now()
{
    return wxDateTime::Now().Format("%c");
}
}

BatchMode::BatchMode(IBatchHost* host, unsigned long pauseMs)
    : mHost(host), mPauseMs(pauseMs), mActive(false), mWaiting(false), mAccepted(0)
{
}

BatchMode::~BatchMode()
{
    CloseLog();
}

wxString BatchMode::NextOutputDirectory(const wxString& settingsPath, wxString& error)
{
    return NumberedName::FirstFree(settingsPath, error);
}

void BatchMode::LoadBatchFile(const wxString& path)
{
    StatusLine("Reading batchFile : " + path);

    // A batch that is replaced ends without a finishing line.
    CloseLog();
    mActive = false;
    ClearPending();
    mRecords.clear();
    mAccepted = 0;

    wxTextFile file;
    bool opened = false;
    {
        wxLogNull quiet;
        opened = wxFileExists(path) && file.Open(path);
    }
    if (!opened)
    {
        StatusLine("Couldn't open file" + QuotedPath(path) + " for reading.");
    }
    else
    {
        mActive = true;
        OpenLog(LogPath(path));
        WriteLog("Log started at " + Now() + "\n");
        const size_t count = file.GetLineCount();
        for (size_t i = 0; i < count; ++i)
        {
            const wxString line = file.GetLine(i);
            BatchRecord record;
            record.settingsPath = line;
            if (wxFileExists(line))
            {
                record.outcome = BATCH_CANCELLED; // until its turn comes
                mRecords.push_back(record);
                mPending.push_back(line);
                mRecordIndex.push_back(mRecords.size() - 1);
                ++mAccepted;
                StatusLine("Added Experiment " + line);
                WriteLog("Added Experiment " + line + "\n");
            }
            else
            {
                record.outcome = BATCH_MISSING;
                mRecords.push_back(record);
                // The last line is reported in other words.
                const bool last = i + 1 == count;
                StatusLine("The file" + QuotedPath(line) + (last ? " doesn't exist " : " doesn't seem to exist "));
            }
        }
        file.Close();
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
        wxString error;
        const wxString directory = NextOutputDirectory(settings, error);
        bool created = false;
        if (!directory.empty())
        {
            wxLogNull quiet;
            created = wxMkdir(directory, wxS_DIR_DEFAULT);
        }
        if (!created)
        {
            if (directory.empty())
            {
                StatusLine("BatchMode - No output directory for" + QuotedPath(settings) + ": " + error + ".");
                WriteLog(Now() + "ER Unable to create directory : " + settings + " (" + error + ")\n");
            }
            else
            {
                StatusLine("Unable to create directory : " + directory);
                WriteLog(Now() + "ER Unable to create directory : " + directory + "\n");
            }
            SetOutcome(BATCH_NO_DIRECTORY, wxString());
            PopPending();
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
            PopPending();
            continue;
        }
        // The host comes back through StartScheduledRun.
        mPreparedDirectory = directory;
        mWaiting = true;
        mHost->ScheduleRun(mPauseMs);
        return;
    }
}

void BatchMode::StartScheduledRun()
{
    if (!mWaiting || !mActive || mPending.empty())
        return;
    mWaiting = false;
    const wxString settings = mPending.front();
    const wxString directory = mPreparedDirectory;
    WriteLog(Now() + " -- Running evolution for " + settings + "\n");
    if (!mHost->StartEvolution())
    {
        // No end notice will come for a run that never began.
        WriteLog(Now() + "ER Unable to start evolution for " + settings + "\n");
        SetOutcome(BATCH_NOT_STARTED, directory);
        PopPending();
        RunNextExperiment();
        return;
    }
    SetOutcome(BATCH_STARTED, directory);
}

void BatchMode::NotifyExperimentFinished()
{
    if (!mActive || mWaiting)
        return;
    if (!mPending.empty())
        PopPending();
    RunNextExperiment();
}

void BatchMode::StopBatch()
{
    // Without a list the end notice of the stopped run starts nothing.
    mActive = false;
    ClearPending();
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
    ClearPending();
    CloseLog();
    mHost->RestoreOutputDirectory();
}

void BatchMode::ClearPending()
{
    if (mWaiting)
    {
        mWaiting = false;
        mHost->CancelScheduledRun();
    }
    mPending.clear();
    mRecordIndex.clear();
}

void BatchMode::PopPending()
{
    mPending.pop_front();
    mRecordIndex.pop_front();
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
    std::unique_ptr<wxFFile> log = std::make_unique<wxFFile>();
    bool opened = false;
    {
        wxLogNull quiet;
        opened = log->Open(path, "a");
    }
    if (opened)
        mLog = std::move(log);
    else
        StatusLine("BatchMode - Couldn't open the batch log" + QuotedPath(path) + " for appending.");
}

void BatchMode::CloseLog()
{
    if (!mLog)
        return;
    mLog->Close();
    mLog.reset();
}

void BatchMode::WriteLog(const wxString& text)
{
    if (!mLog)
        return;
    // Flushed line by line: the log tells what happened even when the
    // program ends abruptly.
    mLog->Write(text);
    mLog->Flush();
}
