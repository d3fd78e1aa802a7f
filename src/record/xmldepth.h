#pragma once
// The limit on how deeply the elements of a document read from bytes may nest. No document of the
// program comes near it; a deeper one, as a server or a file may send, would exhaust the stack of the
// walks over it. XMLDocumentFromBytes (record/xmlvalues.h) applies it to every document it parses.

#include "record/tdfexceptions.h"

#include <pugixml.hpp>

constexpr int MaxXMLDepth = 256;

// A document nested deeper than MaxXMLDepth.
TELVO_DECLARE_EXCEPTION(EXMLTooDeep, EInvalidXML)

// Raises EXMLTooDeep, naming the limit, when an element lies deeper than MaxXMLDepth; walks without
// recursion.
void CheckXMLDepth(const pugi::xml_document &document);
