#pragma once
// The calculation checks of the test scripts. A script line names a check, a record file and an
// expected-value file: the record is read, the score object calculates on it, and the check compares
// its figures, one by one, with the values of the file.
//
// A check is one function over a TCalculationCheck and has one row in the table of checks; the
// functions are declared in utestscript_checks.h.

#include "selfcheck/utestscript_compare.h"
#include "selfcheck/utestscript_expected.h"

#include <QString>

#include <array>
#include <memory>

class IProcessUserMessage;
class TCalculateTelvo2bScore;
class TInterpretation;
class TInterpretationReadOnly;
class TSpirometryRecordReadOnly;

// What one check works on; everything lives for the one script line.
class TCalculationCheck
{
public:
    TCalculationCheck(TExpectedValueFile &expected, const TSpirometryRecordReadOnly &record,
                      TInterpretation &settings, TTestComparisons &compare);
    ~TCalculationCheck();

    TExpectedValueFile &Expected;
    const TSpirometryRecordReadOnly &Record;
    // The copy of the record's settings; a check may change it before it calculates (CalculateWith).
    TInterpretation &Settings;
    TTestComparisons &Compare;

    // The calculation of the last Calculate; only after one that answered true.
    const TCalculateTelvo2bScore &Score() const { return *FScore; }

    // Calculates the record with the settings as they now stand (the interpreter may weaken them).
    // When the calculation did not complete, gives the check up with "Error - the calculation did not
    // complete" and answers false: no figure of a failed run is compared.
    bool Calculate();
    // Calculates with the changed settings; when the interpreter did not keep the setting the check
    // switched on (kept tells), gives the check up with "Error - could not interpret with " + setting.
    bool CalculateWith(const QString &setting, bool (*kept)(const TInterpretationReadOnly &));
    // Sends the message and gives the check up: it reads nothing more, and what is left in its file is
    // not held against it. Answers false.
    bool GiveUp(const QString &message);
    bool GivenUp() const { return FGivenUp; }

private:
    std::unique_ptr<TCalculateTelvo2bScore> FScore;
    bool FGivenUp = false;
};

using TCalculationCheckFunction = bool (*)(TCalculationCheck &check);

struct TCalculationCheckEntry
{
    const char *Word;
    // Answers true when every comparison agreed.
    TCalculationCheckFunction Check;
};

// Every check, by its command word, in the order the words are tried.
const std::array<TCalculationCheckEntry, 26> &CalculationChecks();

// The common path from the two files to the check's verdict: opens the expected-value file, reads the
// record (its problems go to the results), copies the record's settings, makes the score object and
// runs the check of the word; sends "Test successful" or "Test failed". Everything is released in
// reverse order, also when the check raises (the error then ends the line; no verdict is sent).
bool RunCalculationCheck(const QString &word, const QString &recordFile, const QString &expectedFile,
                         IProcessUserMessage &results);
