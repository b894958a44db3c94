#include "app/batchlogmerge.h"

#include <vector>

#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include "app/batchmode.h"
#include "utils/filewriter.h"
#include "utils/statusline.h"

namespace
{
wxString Now()
{
    return wxDateTime::Now().Format("%c");
}

// The whole record of a task; false when the task left none.
bool ReadRecord(const wxString& path, wxString& text)
{
    wxLogNull quiet;
    if (!wxFileExists(path))
        return false;
    wxFFile file(path, "rb");
    return file.IsOpened() && file.ReadAll(&text, wxConvUTF8);
}

// The exit status a task wrote when it ended; -1 when it wrote none (a task
// of an older version, or one that was killed).
long TaskStatus(const wxString& path)
{
    wxString text;
    long status = -1;
    if (!ReadRecord(path, text) || !text.Trim().ToLong(&status) || status < 0)
        return -1;
    return status;
}

// The output directory of the run a record started; empty when it started none.
wxString StartedRun(const wxString& record)
{
    const wxString marker = " -- Output directory set to ";
    const int at = record.Find(marker);
    if (at == wxNOT_FOUND || record.Find(" -- Running evolution for ") == wxNOT_FOUND)
        return wxString();
    return record.Mid(at + marker.length()).BeforeFirst('\n');
}

// The time a record's first line was written (its "%c" date, before the
// " -- " or "ER" that follows it); invalid when it holds none.
wxDateTime FirstLineTime(const wxString& record)
{
    wxDateTime time;
    wxString::const_iterator end;
    if (!time.ParseFormat(record.BeforeFirst('\n'), "%c", &end))
        return wxDateTime();
    return time;
}

// "Task <index> (line <index + 1>, "<settings>")", as the merge names a task.
wxString TaskLabel(size_t index, const wxString& settingsPath)
{
    return wxString::Format("Task %lu (line %lu,", (unsigned long)index, (unsigned long)(index + 1)) +
           QuotedPath(settingsPath) + ")";
}

bool HoldsErrorLine(const wxString& record)
{
    // A batch-log error line is the date directly followed by "ER".
    return record.Find("ER Unable") != wxNOT_FOUND;
}
} // namespace

BatchLogMerge::Result BatchLogMerge::Merge(const wxString& batchPath)
{
    Result result;
    std::vector<BatchRecord> records;
    if (!BatchMode::ReadBatchFile(batchPath, records, false))
    {
        StatusLine("Couldn't open file" + QuotedPath(batchPath) + " for reading.");
        return result;
    }
    result.lines = records.size();

    // Read first: a log half-written because a record is unreadable would
    // be worse than none.
    // The log starts when the earliest task did, not when it is merged.
    wxDateTime started;
    wxString body;
    for (size_t i = 0; i < records.size(); ++i)
    {
        wxString record;
        if (!ReadRecord(BatchMode::TaskRecordPath(batchPath, i), record))
        {
            ++result.missing;
            StatusLine("BatchLogMerge - " + TaskLabel(i, records[i].settingsPath) + " left no record" +
                       QuotedPath(BatchMode::TaskRecordPath(batchPath, i)) + ": it did not run or has not ended.");
            body += Now() + wxString::Format("ER No record of task %lu : ", (unsigned long)i) + records[i].settingsPath +
                    "\n";
            continue;
        }
        const wxDateTime time = FirstLineTime(record);
        if (time.IsValid() && (!started.IsValid() || time < started))
            started = time;
        if (HoldsErrorLine(record))
            ++result.errors;
        const long status = TaskStatus(BatchMode::TaskStatusPath(batchPath, i));
        if (status > 0)
        {
            ++result.failed;
            StatusLine("BatchLogMerge - " + TaskLabel(i, records[i].settingsPath) +
                       wxString::Format(" ended with exit status %ld.", status));
        }
        const wxString run = StartedRun(record);
        if (!run.empty())
            result.runs.emplace_back(records[i].settingsPath, run);
        if (!record.empty() && !record.EndsWith("\n"))
            record += "\n";
        body += record;
    }
    wxString text = "Log started at " + (started.IsValid() ? started.Format("%c") : Now()) + "\n";
    for (const BatchRecord& record : records)
        if (record.outcome == BATCH_CANCELLED)
            text += "Added Experiment " + record.settingsPath + "\n";
    text += body + Now() + " -- BatchMode finished : No more experiment to launch.\n";

    AppendingFile log;
    const wxString path = BatchMode::LogPath(batchPath);
    if (!log.Open(path) || !log.Write(text) || !log.Close())
    {
        StatusLineErr("BatchLogMerge - Couldn't write the batch log" + QuotedPath(path) + ": " + log.GetErrorText() + ".",
                      1);
        return result;
    }
    result.readable = true;
    StatusLine(wxString::Format("BatchLogMerge - Merged the records of %lu tasks into",
                                (unsigned long)(records.size() - result.missing)) +
               QuotedPath(path) + ".");
    return result;
}
