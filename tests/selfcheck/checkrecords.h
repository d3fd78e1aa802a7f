#pragma once
// The records the calculation checks are run on in the tests, built in code and saved as record files.

#include "record/uobjects_record.h"

#include <QString>

#include <memory>

// Five weeks from Monday 4 March 2024 on a non-linear mini-Wright meter (predicted PEF 550), with work
// exposures "Bakery" and "Flour store":
// - week 1 day shifts (Bakery, 08:00-16:00), week 2 afternoon shifts (Flour store, 14:00-22:00), week 3
//   night shifts (Bakery, 22:00-06:00 from Monday night to Saturday morning), week 4 three day shifts
//   (Flour store), week 5 two day shifts (Bakery): work periods of 5, 5, 6, 3 and 2 days with rests
//   between them, so rest-work-rest and work-rest-work complexes, one of them invalid;
// - readings every two hours from ten past waking; lower at work; a Friday of each day-shift week and
//   every Saturday start at 04:00, so that there are ten slots from waking on rest and work days;
// - two outlying readings (250 on Wednesday of week 2, 780 on Thursday of week 4), a reading marked
//   not OK (Wednesday of week 1, 18:40), a comment that excludes Wednesday of week 3 from 14:00 to
//   17:00, a Sunday (week 4) with three readings, and a rest from Friday to Sunday of week 5 without going
//   to bed or waking between.
std::unique_ptr<TSpirometryRecordContainer> ClinicRecord(const QString &file);
