// Entry point of moravel-batch, the headless batch runner: runs a batch file
// or a single settings file without a window (and without a display: only
// wxWidgets' base library is initialised, never the GUI toolkit).
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <wx/ffile.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/socket.h>
#include <wx/string.h>

#include "app/batchlogmerge.h"
#include "app/batchmode.h"
#include "app/servermodel.h"
#include "headless/headlessrunner.h"
#include "headless/plotcommand.h"
#include "headless/runplots.h"
#include "utils/filenames.h"
#include "utils/statusline.h"

namespace
{

// Printed by --help and after every usage error, so it holds the short forms alone. A new option
// needs a line here, its explanation in kDescription and a branch in main's parse loop.
const char* const kSynopsis =
    "Usage:\n"
    "  moravel-batch [--quiet] [--pause SECONDS] [--link-port PORT] FILE.ibatch\n"
    "  moravel-batch [--quiet] [--link-port PORT] FILE.iconf [--output DIR]\n"
    "  moravel-batch [--quiet] --resume DIR\n"
    "  moravel-batch --serve [--port PORT] [--allow-other-hosts] FILE.iconf\n"
    "  moravel-batch --plot RUNDIR [--output FILE.svg]\n"
    "  moravel-batch --plot RUNDIR1 RUNDIR2 ... --output FILE.svg\n"
    "  moravel-batch [--quiet] [--pause SECONDS] [--link-port PORT] --task N FILE.ibatch\n"
    "  moravel-batch --tasks FILE.ibatch\n"
    "  moravel-batch --merge-log FILE.ibatch\n"
    "  moravel-batch --help\n";

// The defaults named here, such as the 5 seconds and port 3500, are plain text, while main takes
// its values from BatchMode::DEFAULT_PAUSE_MS and ServerModel::DEFAULT_PORT. Change the text
// together with those constants.
const char* const kDescription =
    "\n"
    "Runs Moravel evolutions without a window or display.\n"
    "\n"
    "FILE.ibatch  A batch file: one settings file path per line, used as written\n"
    "             (relative paths are relative to the working directory). It runs\n"
    "             exactly as File > Load batch file does in the window: each listed\n"
    "             settings file is loaded and evolved into a new directory named by\n"
    "             the settings file's path with the first free number appended\n"
    "             (runs/a.iconf -> runs/a.iconf0, then runs/a.iconf1, ...); the batch\n"
    "             log is FILE.ibatch.log (appended to). Lines naming missing files\n"
    "             are reported and skipped.\n"
    "FILE.iconf   A settings file, run once. Its output goes to DIR (created when\n"
    "             missing; files of an earlier run there are replaced, evorun.log is\n"
    "             appended to), by default to a new directory named as in a batch.\n"
    "             No batch log is written.\n"
    "--resume DIR Continues the interrupted or failed run whose output directory\n"
    "             is DIR, with the settings it saved there (settings.iconf), from\n"
    "             its last complete population file; the generation it was in is\n"
    "             evaluated again from its start. Its files stay in DIR and its run\n"
    "             log is appended to. A run interrupted between generations ends\n"
    "             with the files it would have written without the interruption.\n"
    "\n"
    "Every run writes fitness.svg into its output directory (best, average and\n"
    "worst fitness per generation), redrawn after every generation; a batch also\n"
    "writes batch.svg beside its log, the best fitness of each of its runs\n"
    "named by settings file, redrawn when a run ends. A plot that cannot be\n"
    "written is reported on an error line; the run goes on.\n"
    "\n"
    "Options:\n"
    "  --pause SECONDS  Wait before each batch experiment (default 5, as the window\n"
    "                   does; 0 for a task).\n"
    "  --output DIR     Output directory of a single settings file.\n"
    "  --serve          Serve the link of FILE.iconf (its robot's link, say a serial\n"
    "                   port) to another Moravel that uses the TCP/IP link, as\n"
    "                   Control > Server > Start does in the window, until Ctrl-C\n"
    "                   or SIGTERM (exit status 0). Nothing is evolved here.\n"
    "  --port PORT      The server's port (default 3500, the TCP/IP link's; 0 picks\n"
    "                   a free one, which the status line \"Listening on port N\"\n"
    "                   names).\n"
    "  --allow-other-hosts  Let other machines connect to the server; without it\n"
    "                   only this machine may.\n"
    "  --plot RUNDIR... Draws the plot of a finished run again from its evorun.log\n"
    "                   (and its generationN.log files for the worst fitness),\n"
    "                   into RUNDIR/fitness.svg or the file named by --output;\n"
    "                   with several run directories, their best fitness on one\n"
    "                   set of axes into the --output file, which is then needed.\n"
    "                   A run log that cannot be read or is malformed is reported\n"
    "                   with its file and line, and nothing is drawn.\n"
    "  --link-port PORT Reach the robot through PORT instead of the port the\n"
    "                   settings file names, for this run only (the file is not\n"
    "                   changed): a device path for a serial link (such as the\n"
    "                   terminal of a moravel-arena started for this run), a TCP\n"
    "                   port or HOST:PORT for a simulator link. A settings file\n"
    "                   whose link has no port is not run.\n"
    "\n"
    "A batch spread over several processes or machines (see scripts/slurm-batch.sh\n"
    "and scripts/parallel-batch.sh):\n"
    "  --tasks          Print the number of tasks of the batch file: one per line.\n"
    "  --task N         Run line N (from 0) alone, into exactly the directory the\n"
    "                   batch would use for it (directories are created atomically,\n"
    "                   so tasks started together never share one). Its batch-log\n"
    "                   lines go to FILE.ibatch.tasks/taskN.log.\n"
    "  --merge-log      Append the batch log FILE.ibatch.log from the tasks'\n"
    "                   records, in line order, as the batch would have written it,\n"
    "                   and draw the batch's plot batch.svg from their runs.\n"
    "                   Exit status 1 when a task left no record, recorded an\n"
    "                   error or ended with another status than 0 (a run that\n"
    "                   ended with a fatal error, say).\n"
    "  --quiet, -q      Leave out the plain status lines (the evaluation of every\n"
    "                   individual); error lines, fatal errors, questions, progress\n"
    "                   and summary lines are still written, a fatal error with\n"
    "                   the last few plain lines before it, which often say why.\n"
    "  --help           Show this text.\n"
    "\n"
    "Files ending in .ibatch are batch files and files ending in .iconf settings\n"
    "files; any other file is taken as a settings file when it starts with '<'.\n"
    "\n"
    "Output: the status lines the window's log would show (error lines end with\n"
    "\" Error code: N\"), one progress line per generation (average and best fitness,\n"
    "time elapsed and left), every question the program asks with the answer it\n"
    "gets when nobody is there (No on a Yes/No box, so a failed connection is not\n"
    "retried; OK on an information box; Cancel elsewhere), and at the end one line\n"
    "per experiment with its output directory and result.\n"
    "\n"
    "Ctrl-C (or SIGTERM) stops the running evolution cleanly: the files of every\n"
    "finished generation stay complete, and no further experiment starts. A second\n"
    "Ctrl-C quits at once.\n"
    "\n"
    "Exit status:\n"
    "  0    every experiment ran to its end\n"
    "  1    an experiment ended with a fatal error or did not start (missing or\n"
    "       unloadable settings file, output directory not created, start failed);\n"
    "       with --plot: the plot could not be written\n"
    "  2    bad command line, the batch or settings file cannot be read, DIR holds\n"
    "       no run that --resume can continue, or (with --plot) a run log cannot\n"
    "       be read or is malformed\n"
    "  130  stopped by Ctrl-C or SIGTERM\n";

// The one way from a signal to the runner, which lives on main's stack. It is set before the
// handlers are installed and cleared after they are removed, so a handler does not meet a
// destroyed runner.
std::atomic<HeadlessRunner*> gRunner{nullptr};

// Only sets the runner's stop request (a lock-free atomic); the main loop
// does the stopping. The handler is reset by the first signal, so a second
// one ends the program the ordinary way.
extern "C" void OnStopSignal(int)
{
    // Loaded once, so that the test and the call use the same pointer.
    if (HeadlessRunner* runner = gRunner.load())
        runner->RequestStop();
}

// Uses sigaction for its SA_RESETHAND flag, which resets each signal separately: after a Ctrl-C, a
// second Ctrl-C ends the program, but a first SIGTERM still comes to the handler and repeats the
// stop request. SA_RESTART is not set, so a blocking system call that the signal interrupts may
// fail with EINTR.
void InstallStopHandlers()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// From here on a Ctrl-C ends the program at once, as there is no runner left to stop during the
// closing steps.
void RemoveStopHandlers()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

// The sizes are compared first because the subtraction is unsigned and would wrap around for a
// text shorter than the ending. For "a.iconf" and ".iconf" the comparison starts at 7 - 6 = 1.
// Case matters, so "A.ICONF" does not match and its content decides.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether `path` names a settings file (else a batch file).
bool IsSettingsFile(const std::string& path)
{
    if (EndsWith(path, ".iconf"))
        return true;
    if (EndsWith(path, ".ibatch"))
        return false;
    // A settings file starts with its first tag; a batch file with a path.
    FILE* file = std::fopen(path.c_str(), "rb");
    // A file with neither ending that cannot be opened counts as a batch file. Main then takes the
    // batch path with it, or refuses it when --serve or --output was given.
    if (!file)
        return false;
    // An int, so that EOF differs from every byte value. An empty or all-blank file leaves the
    // loop with EOF and counts as a batch file.
    int c;
    do
        c = std::fgetc(file);
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n');
    std::fclose(file);
    return c == '<';
}

// Returns the exit status, so that main can report and leave in one statement. The message is
// passed as an argument and not as the format, so a percent sign in a file name is printed as it
// stands.
int UsageError(const std::string& message)
{
    // The reason and the short forms; the whole text is one --help away.
    std::fprintf(stderr, "moravel-batch: %s\n\n%s\nRun \"moravel-batch --help\" for every option.\n",
                 message.c_str(), kSynopsis);
    return HeadlessRunner::EXIT_BAD_INPUT;
}

// Writes nothing but the number to standard output, so that a script can read it directly; the
// failure message goes to standard error. A count of 3 stands for the task numbers 0, 1 and 2.
int PrintTaskCount(const wxString& batchPath)
{
    std::vector<BatchRecord> records;
    if (!BatchMode::ReadBatchFile(batchPath, records, false))
    {
        std::fprintf(stderr, "moravel-batch: couldn't read the batch file \"%s\".\n",
                     (const char*)batchPath.utf8_str());
        return HeadlessRunner::EXIT_BAD_INPUT;
    }
    std::printf("%lu\n", (unsigned long)records.size());
    return HeadlessRunner::EXIT_ALL_DONE;
}

// Merges the tasks' records, draws the comparison plot and condenses both outcomes into one exit
// status. The status lines written on the way go to standard output through a sink that exists for
// this call only.
int MergeTaskLogs(const wxString& batchPath)
{
    ConsoleWriter writer(stdout);
    ConsoleStatusSink sink(&writer);
    IStatusSink* previous = SetStatusSink(&sink);
    const BatchLogMerge::Result merged = BatchLogMerge::Merge(batchPath);
    // The batch's comparison plot, as the batch mode draws it.
    const bool plotted = !merged.readable || RunPlots::WriteBatchPlot(batchPath, merged.runs);
    // Has to come before each return: the sink is a local object, and the status line would
    // otherwise keep a pointer to it after the function ends.
    SetStatusSink(previous);
    // Tested before plotted, which is true for an unreadable batch file merely because no drawing
    // was tried.
    if (!merged.readable)
        return HeadlessRunner::EXIT_BAD_INPUT;
    // The whole chain of || is the condition of the ?:, so one of the four is enough. A merge
    // without a failed task still gives EXIT_FAILED when batch.svg could not be written.
    return merged.missing || merged.errors || merged.failed || !plotted ? HeadlessRunner::EXIT_FAILED
                                                                         : HeadlessRunner::EXIT_ALL_DONE;
}

} // namespace

// Works in three phases: the loop stores the options and checks each value alone, the tests after
// it check the combinations, and wxWidgets is started only for a command line that passed both.
// Options may therefore come in any order, except that --plot changes how the plain arguments
// after it are read.
int main(int argc, char** argv)
{
    std::string file;
    std::vector<std::string> plotDirectories;
    bool plot = false;
    std::string output;
    // Kept apart from the text, because an --output given with an empty value must be told from
    // one not given. havePause and haveLinkPort do the same for their options.
    bool haveOutput = false;
    std::string resume;
    bool haveResume = false;
    bool quiet = false;
    double pauseSeconds = BatchMode::DEFAULT_PAUSE_MS / 1000.0;
    bool serve = false;
    bool allowOtherHosts = false;
    long port = ServerModel::DEFAULT_PORT;
    bool havePause = false;
    std::string linkPort;
    bool haveLinkPort = false;
    // What to do with a batch file besides running it.
    enum
    {
        RUN,
        ONE_TASK,
        COUNT_TASKS,
        MERGE_LOG
    } batchAction = RUN;
    unsigned long taskIndex = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            // Help is printed as soon as it is met, so nothing after it is checked, while a
            // mistake before it is still reported as a usage error.
            std::fputs(kSynopsis, stdout);
            std::fputs(kDescription, stdout);
            return 0;
        }
        if (arg == "--plot")
        {
            // Plain arguments from here on are run directories. One that came earlier is already
            // in file, and the check after the loop refuses it.
            plot = true;
            continue;
        }
        if (arg == "--quiet" || arg == "-q")
        {
            quiet = true;
            continue;
        }
        if (arg == "--serve" || arg == "--allow-other-hosts")
        {
            (arg == "--serve" ? serve : allowOtherHosts) = true;
            continue;
        }
        if (arg == "--port")
        {
            char* end = nullptr;
            // A missing value becomes an empty string. strtol makes 0 of that, which would mean
            // "pick a free port", so the test below refuses it by its emptiness.
            const std::string value = i + 1 < argc ? argv[++i] : "";
            // errno need not be looked at: a number too large for a long comes back as the largest
            // or smallest long, and both lie outside 0 to 65535. A rest such as the "x" of "35x"
            // is caught through end.
            port = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || port < 0 || port > 65535)
                return UsageError("--port needs a port number from 0 to 65535, not \"" + value + "\"");
            continue;
        }
        if (arg == "--tasks" || arg == "--merge-log")
        {
            // This also refuses the same option given twice.
            if (batchAction != RUN)
                return UsageError("--task, --tasks and --merge-log exclude each other");
            batchAction = arg == "--tasks" ? COUNT_TASKS : MERGE_LOG;
            continue;
        }
        if (arg == "--output" || arg == "--pause" || arg == "--resume" || arg == "--link-port" || arg == "--task")
        {
            if (i + 1 >= argc)
                return UsageError(arg + " needs a value");
            // The next argument is the value whatever it looks like: "--output --quiet" names a
            // directory "--quiet" and leaves quiet unset.
            const std::string value = argv[++i];
            if (arg == "--output")
            {
                output = value;
                haveOutput = true;
                continue;
            }
            if (arg == "--resume")
            {
                if (value.empty())
                    return UsageError("--resume needs a run directory");
                resume = value;
                haveResume = true;
                continue;
            }
            if (arg == "--link-port")
            {
                linkPort = value;
                haveLinkPort = true;
                continue;
            }
            if (arg == "--task")
            {
                if (batchAction != RUN)
                    return UsageError("--task, --tasks and --merge-log exclude each other");
                char* end = nullptr;
                // strtoul sets errno on overflow but does not clear it on success, so an old value
                // would look like a failure.
                errno = 0;
                taskIndex = std::strtoul(value.c_str(), &end, 10);
                // The first character must be a digit because strtoul also accepts blanks and a
                // sign: "-1" would turn into the largest unsigned long without an error.
                if (value.empty() || value[0] < '0' || value[0] > '9' || *end != '\0' || errno != 0)
                    return UsageError("--task needs a line number from 0, not \"" + value + "\"");
                batchAction = ONE_TASK;
                continue;
            }
            havePause = true;
            char* end = nullptr;
            pauseSeconds = std::strtod(value.c_str(), &end);
            // Written as a negation to refuse "nan", which strtod accepts and for which every such
            // comparison is false. "inf" fails at the upper limit.
            if (value.empty() || *end != '\0' || !(pauseSeconds >= 0.0) || pauseSeconds > 86400.0)
                return UsageError("--pause needs a number of seconds from 0 to 86400, not \"" + value + "\"");
            continue;
        }
        // A lone "-" is no option and is taken as a file name.
        if (arg.size() > 1 && arg[0] == '-')
            return UsageError("unknown option " + arg);
        if (plot)
        {
            plotDirectories.push_back(arg);
            continue;
        }
        if (!file.empty())
            return UsageError("only one file can be run, got \"" + file + "\" and \"" + arg + "\"");
        file = arg;
    }
    // The checks from here on build on each other. Once this one has passed, a resumed run has no
    // file, output or plot, and the later tests rely on that.
    if (haveResume && (!file.empty() || haveOutput || plot))
        return UsageError("--resume continues a run in its own directory and takes no other file");
    if (plot && !file.empty())
        return UsageError("--plot draws run directories; \"" + file + "\" comes before it");
    if (plot && plotDirectories.empty())
        return UsageError("--plot needs a run directory");
    if (plotDirectories.size() > 1 && !haveOutput)
        return UsageError("--plot with several run directories needs --output FILE.svg");
    if (!plot && file.empty() && !haveResume)
        return UsageError("no batch or settings file given");
    // The file functions read a name only up to its first NUL; a name with
    // control characters in it was not typed on purpose.
    std::vector<const std::string*> names{&file, &output, &resume, &linkPort};
    for (const std::string& directory : plotDirectories)
        names.push_back(&directory);
    // Read as unsigned char, so that the bytes of UTF-8 letters, which start at 0x80, are not
    // negative where char is signed and do not fall below 0x20.
    for (const std::string* name : names)
        for (unsigned char c : *name)
            if (c < 0x20 || c == 0x7F)
                return UsageError("the file name \"" +
                                  std::string(ShowControlCharacters(wxString::FromUTF8(name->c_str())).utf8_str()) +
                                  "\" holds a control character");
    // Comes after the check of the names because it may open the file to look at its first
    // character. With --resume or --plot there is no such file and nothing is opened.
    const bool settings = !haveResume && !plot && IsSettingsFile(file);
    // settings is false for --resume and --plot, so this test refuses --serve together with them
    // as well.
    if (serve && (!settings || haveOutput))
        return UsageError("--serve takes one settings file and no --output");
    if (!serve && (allowOtherHosts || port != ServerModel::DEFAULT_PORT))
        return UsageError("--port and --allow-other-hosts apply to --serve only");
    if (haveOutput && !settings && !plot)
        return UsageError("--output applies to a settings file only; a batch names its own directories");
    // RunSettings and RunPlotCommand receive an empty output when the option was not given, so an
    // empty value from the user would pass for the default place.
    if (haveOutput && output.empty())
        return UsageError(plot ? "--output needs a file name" : "--output needs a directory");
    // This also keeps --serve apart from the three, since serving needs a settings file.
    if (batchAction != RUN && (settings || haveResume || plot))
        return UsageError("--task, --tasks and --merge-log apply to a batch file");
    // The override is handed to the runner in every case, and an empty one stands for "not given".
    if (haveLinkPort && linkPort.empty())
        return UsageError("--link-port needs a port");
    if (haveLinkPort && (batchAction == COUNT_TASKS || batchAction == MERGE_LOG || plot || serve))
        return UsageError("--link-port applies to runs only");
    // Decided after the loop, because --pause may follow --task and an explicit pause wins.
    if (batchAction == ONE_TASK && !havePause)
        pauseSeconds = 0.0;

    // The base library only: no display is needed or opened.
    wxInitializer initializer;
    // The initializer shuts the library down when main returns, so everything that uses wxWidgets
    // has to be finished by then.
    if (!initializer.IsOk())
    {
        std::fprintf(stderr, "moravel-batch: couldn't initialise wxWidgets.\n");
        return HeadlessRunner::EXIT_BAD_INPUT;
    }
    // The library's own messages go to standard error, not to a dialog.
    wxLog::SetActiveTarget(new wxLogStderr());
    // The simulator link opens its socket on a worker thread later; the
    // socket code must be set up on this, the main thread.
    wxSocketBase::Initialize();

    const wxString path = wxString::FromUTF8(file.c_str());
    int status = 0;
    if (plot)
    {
        std::vector<wxString> directories;
        for (const std::string& directory : plotDirectories)
            directories.push_back(wxString::FromUTF8(directory.c_str()));
        // The output is empty when --output was not given, which the checks above allow for a
        // single run directory only.
        status = RunPlotCommand(directories, wxString::FromUTF8(output.c_str()), stdout, stderr);
    }
    else if (batchAction == COUNT_TASKS)
        status = PrintTaskCount(path);
    else if (batchAction == MERGE_LOG)
        status = MergeTaskLogs(path);
    else
    {
        // The braces end the runner's life before the socket code and the log target are taken
        // down below.
        HeadlessRunner runner(stdout);
        runner.SetLinkPortOverride(wxString::FromUTF8(linkPort.c_str()));
        runner.SetQuiet(quiet);
        // Set before the handlers are installed: a signal that found a null pointer would request
        // nothing, and as it also uses up its handler, the first Ctrl-C would be lost.
        gRunner = &runner;
        InstallStopHandlers();
        // The added 0.5 rounds to the nearest millisecond where the cast alone would cut off:
        // 1.2346 seconds give 1234.6 + 0.5 = 1235.1, so 1235. The limit of 86400 seconds gives
        // 86400000, which fits 32 bits.
        const unsigned long pauseMs = (unsigned long)(pauseSeconds * 1000.0 + 0.5);
        // serve has to be asked before settings, because a served file is a settings file too and
        // would otherwise be evolved. RunBatch is what remains when no other choice applies.
        if (haveResume)
            status = runner.ResumeRun(wxString::FromUTF8(resume.c_str()));
        else if (serve)
            status = runner.Serve(path, (unsigned short)port, allowOtherHosts);
        else if (settings)
            status = runner.RunSettings(path, wxString::FromUTF8(output.c_str()));
        else if (batchAction == ONE_TASK)
            status = runner.RunTask(path, taskIndex, pauseMs);
        else
            status = runner.RunBatch(path, pauseMs);
        // The reverse of the set-up: the handlers go first, then the pointer they read, then the
        // runner at the closing brace.
        RemoveStopHandlers();
        gRunner = nullptr;
    }
    wxSocketBase::Shutdown();
    // SetActiveTarget returns the target it replaces and leaves it to the caller, so this frees
    // the wxLogStderr from above. It comes after the socket shutdown, so that messages from there
    // still have a target.
    delete wxLog::SetActiveTarget(nullptr);
    return status;
}
