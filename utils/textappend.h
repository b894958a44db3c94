#ifndef MORAVEL_UTILS_TEXTAPPEND_H
#define MORAVEL_UTILS_TEXTAPPEND_H

#include <string>

// Numbers appended to a line as printf would write them, for the lines the
// program writes thousands of times a run (generation logs, population
// files, status lines of an evaluation): several times faster than printf,
// the same characters.

// "%d" ("%ld").
void AppendInteger(std::string& text, long long value);
// "%u" ("%lu").
void AppendUnsigned(std::string& text, unsigned long long value);
// "%.<digits>f" (correctly rounded, "nan" and "inf" as printf writes them).
void AppendDecimals(std::string& text, double value, int digits);

#endif
