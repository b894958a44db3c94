#ifndef MORAVEL_FUZZ_FUZZSUPPORT_H
#define MORAVEL_FUZZ_FUZZSUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/string.h>

// What every fuzz target shares: the wxWidgets base library initialised
// once, status lines dropped (a target runs millions of inputs, and the
// parsers report every one they refuse), and a scratch file for parsers
// that read from a path.
namespace fuzzsupport
{
// Call at the start of every LLVMFuzzerTestOneInput; does its work once.
void Init();

// Writes `data` to this process's scratch file number `slot` (0 to 3) and
// returns its path; the same file is rewritten for the next input.
wxString WriteScratch(const uint8_t* data, size_t size, int slot = 0);

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const wxString& path);

// Stops the process with a message: libFuzzer records the input as a crash.
[[noreturn]] void Fail(const char* what);
} // namespace fuzzsupport

#endif
