#include "headless/consolewriter.h"

void ConsoleWriter::WriteLine(const wxString& line)
{
    const wxScopedCharBuffer text = line.utf8_str();
    std::lock_guard<std::mutex> lock(mMutex);
    std::fwrite(text.data(), 1, text.length(), mStream);
    std::fputc('\n', mStream);
    std::fflush(mStream);
}
