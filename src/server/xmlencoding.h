#pragma once
// The bytes of an XML document as UTF-8, whatever encoding the document was written in. The original
// program wrote its files in the Windows code page of the user's computer; this program writes UTF-8.
// Both must read.

#include <QByteArray>

// A byte-order mark decides first, then the encoding the XML declaration names. A document that names
// Windows-1252, ISO-8859-1 or ASCII, or that names none or UTF-8 but is not valid UTF-8, is read as
// Windows-1252 (which ISO-8859-1 and ASCII texts read as the same characters). Any other encoding is
// decoded by Qt; one Qt does not know raises EConvertError.
QByteArray XMLBytesAsUTF8(const QByteArray &bytes);
