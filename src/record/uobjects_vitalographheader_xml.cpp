// The XML form of uobjects_vitalographheader.h.

#include "record/uobjects_vitalographheader.h"

#include <pugixml.hpp>

void TReadOnlyVitalographHeader::AddNodes(pugi::xml_node) const {}
