#pragma once
// The default text of a real number in the program's text files.

#include <QString>

// 23 characters such as " 1.25000000000000E+0002", whatever the user's locale; "Nan", "+Inf" and
// "-Inf" right-aligned in the same width.
QString ExtendedText(long double x);
