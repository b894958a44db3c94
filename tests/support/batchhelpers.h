#ifndef MORAVEL_TESTS_APP_TEST_BATCH_HELPERS_H
#define MORAVEL_TESTS_APP_TEST_BATCH_HELPERS_H

// Helpers shared by the batch tests of the headless runner, the executable
// and the window: tiny Dummy settings files, the batch log without its dates,
// directory listings and a child process for moravel-batch.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/string.h>
#include <wx/utils.h>

#include "support/tempdir.h"

extern char** environ;

namespace batchtest
{

// Makes `path` the working directory while it exists.
class CurrentDirectory
{
public:
    explicit CurrentDirectory(const wxString& path) : mPrevious(wxGetCwd()) { wxSetWorkingDirectory(path); }
    ~CurrentDirectory() { wxSetWorkingDirectory(mPrevious); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    wxString mPrevious;
};

// Genome length of the perceptron of the Dummy experiment (8 inputs, 4
// outputs, 8 bits per weight).
const unsigned short DUMMY_GENOME_LENGTH = 4 * (8 + 1) * 8;

// A settings file for the Dummy robot and experiment: `generations`
// generations of one epoch of one second (10 cycles) in simulation mode.
inline std::string DummySettings(unsigned int generations, unsigned int seed = 7)
{
    std::ostringstream s;
    s << " <modelsettings>  <robot-dummy sensormask=\"0\">  </robot-dummy>  <experiment-dummy motor_scale=\"20\">"
         "  </experiment-dummy> </modelsettings> <evomodel seed=\""
      << seed << "\" num_generations=\"" << generations
      << "\" num_epochs=\"1\" life_time=\"1\" cycle_time=\"100\" evomode=\"1\" num_gen_operators=\"2\""
         " crossover=\"1\" mutation=\"1\" factory_type=\"1\">  <nn-perceptron weight_num_bits=\"8\">"
         "  </nn-perceptron> </evomodel>";
    return s.str();
}

inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Whether `text` has a date as "%c" writes it in the C locale
// ("Mon Dec 21 09:06:34 2026") at `pos`.
inline bool DateAt(const std::string& text, size_t pos)
{
    // A upper-case letter, a lower-case letter, D digit or blank, d digit.
    static const std::string pattern = "Aaa Aaa Dd dd:dd:dd dddd";
    if (pos + pattern.size() > text.size())
        return false;
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        const unsigned char c = (unsigned char)text[pos + i];
        switch (pattern[i])
        {
        case 'A':
            if (!isupper(c))
                return false;
            break;
        case 'a':
            if (!islower(c))
                return false;
            break;
        case 'D':
            if (!isdigit(c) && c != ' ')
                return false;
            break;
        case 'd':
            if (!isdigit(c))
                return false;
            break;
        default:
            if (c != (unsigned char)pattern[i])
                return false;
        }
    }
    return true;
}

// The batch log's lines with every date replaced by "<date>".
inline std::vector<std::string> LogWithoutDates(const wxString& path)
{
    std::vector<std::string> lines;
    for (const std::string& line : SplitLines(TempDir::Read(path)))
    {
        std::string out;
        for (size_t i = 0; i < line.size();)
        {
            if (DateAt(line, i))
            {
                out += "<date>";
                i += 24;
            }
            else
                out += line[i++];
        }
        lines.push_back(out);
    }
    return lines;
}

// The names in `directory` (files and directories), sorted.
inline std::set<std::string> Listing(const wxString& directory)
{
    std::set<std::string> names;
    wxDir dir(directory);
    if (!dir.IsOpened())
        return names;
    wxString name;
    for (bool more = dir.GetFirst(&name); more; more = dir.GetNext(&name))
        names.insert(std::string(name.utf8_str()));
    return names;
}

// The files an evolution of `generations` generations leaves.
inline std::set<std::string> RunFiles(unsigned int generations)
{
    std::set<std::string> names{"evorun.log", "000.pop", "settings.iconf"};
    if (generations > 0)
        names.insert("evorun.state");
    char name[32];
    for (unsigned int g = 0; g < generations; ++g)
    {
        snprintf(name, sizeof name, "generation%u.log", g);
        names.insert(name);
        snprintf(name, sizeof name, "best%03u.ind", g);
        names.insert(name);
        snprintf(name, sizeof name, "%03u.pop", g + 1);
        names.insert(name);
    }
    return names;
}

// The files a run of moravel-batch leaves: those of every run and its plot.
inline std::set<std::string> BatchRunFiles(unsigned int generations)
{
    std::set<std::string> names = RunFiles(generations);
    names.insert("fitness.svg");
    return names;
}

// True when `lines` holds `expected` in this order (other lines between).
inline bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    size_t next = 0;
    for (const std::string& line : lines)
        if (next < expected.size() && line == expected[next])
            ++next;
    return next == expected.size();
}

inline bool WaitForFile(const wxString& path, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!wxFileExists(path))
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// moravel-batch (or any program) run as a child process in `cwd`, with its
// standard output and error in files, and without a display: the variables
// that name one are removed from its environment.
class ChildProcess
{
public:
    ChildProcess(const std::vector<std::string>& args, const wxString& cwd, const wxString& outPath,
                 const wxString& errPath)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
        {
            std::string entry = *e;
            if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
                entry.rfind("XAUTHORITY=", 0) == 0)
                continue;
            env.push_back(entry);
        }
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const std::string dir(cwd.utf8_str());
        const std::string out(outPath.utf8_str());
        const std::string err(errPath.utf8_str());

        // Only async-signal-safe calls between fork and exec.
        mPid = fork();
        if (mPid == 0)
        {
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (o < 0 || e < 0 || chdir(dir.c_str()) != 0)
                _exit(126);
            dup2(o, 1);
            dup2(e, 2);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }

    ~ChildProcess()
    {
        if (mPid > 0 && !mReaped)
        {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }

    bool Started() const { return mPid > 0; }
    void Signal(int signal) { kill(mPid, signal); }

    // The exit status, or -1 when the child did not exit normally within
    // `timeoutMs` (it is killed then) or was ended by a signal.
    int Wait(int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (true)
        {
            pid_t done = waitpid(mPid, &status, WNOHANG);
            if (done == mPid)
                break;
            if (std::chrono::steady_clock::now() > end)
            {
                kill(mPid, SIGKILL);
                waitpid(mPid, &status, 0);
                mReaped = true;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        mReaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t mPid = -1;
    bool mReaped = false;
};

} // namespace batchtest

#endif
