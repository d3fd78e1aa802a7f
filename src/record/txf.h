#pragma once
// The XML record format (".TXF"): the document level of a record file, of the record server's
// payload and of local backups. The record's views read and write it; the parts write their own
// elements.

#include "record/uobjects_timelineitems.h"

#include <QString>

class TDemographicReadOnly;

// The version this program writes; a record of a greater one was written by a newer program.
constexpr int TXFVersion = 2;

QString TXFNewerVersionMessage();

// The descriptions by which the record's timeline items name their work exposure and custom timeline.
TTimelineXMLNames TimelineXMLNames(const TDemographicReadOnly &header);
