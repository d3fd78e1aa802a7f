#pragma once
// Exceptions of the record model and its readers.

#include "foundation/sysutils.h"

TELVO_DECLARE_EXCEPTION(ETDFException, Exception)
// A record document whose structure is not what the readers expect.
TELVO_DECLARE_EXCEPTION(EInvalidXML, ETDFException)
// A document nested deeper than MaxXMLDepth (record/xmlvalues.h).
TELVO_DECLARE_EXCEPTION(EXMLTooDeep, EInvalidXML)
