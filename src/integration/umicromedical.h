#pragma once
// The worksheets (".WK1") that the Micro Medical meter software exports: one serial spirometry record
// with the unit's identifier, the patient's name and one reading per blow group (the rows of one date
// and time), holding the group's best PEF, FEV1 and FVC and its number of blows.

#include "record/recordfileconverter.h"

class IProcessUserMessage;
class IWorksheetCells;

class TMicroMedical
{
public:
    // Reads the worksheet through Prog and appends the record to EnterInto, which owns it, answering it.
    // A sheet that is not a Micro Medical one, or any failure, goes to the sink with the status "error",
    // adds nothing and answers nullptr; nothing is raised.
    TSpirometryRecordContainer *AddFromMicroMedicalWK1(const QString &filename, TReadRecords &EnterInto,
                                                       IProcessUserMessage &messageprocessor,
                                                       IWorksheetCells &Prog);
};

// The open-record set's reader of ".WK1" files: the worksheet file is read directly, so no spreadsheet
// program is needed.
void ReadMicroMedicalWK1(const QString &fileName, IProcessUserMessageNestable &sink, TReadRecords &records);
