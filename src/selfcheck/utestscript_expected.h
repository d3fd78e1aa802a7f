#pragma once
// An expected-value file of a calculation check: plain text in the Windows ANSI code page, lines ending
// in CR LF or LF, read once from its beginning as a fixed sequence of items with no keys or headers.
// A check reads its items in order; an item's meaning comes only from its place.

#include "foundation/fileio.h"
#include "foundation/jarntypes.h"

#include <QString>

class TExpectedValueFile
{
public:
    // Raises EInOutError when the file cannot be read.
    explicit TExpectedValueFile(const QString &fileName);

    // Numbers skip blanks, tabs and line ends, take the word up to the next blank and convert all of
    // it (a point as separator); anything else raises. Asked for at the end of the file they read as
    // 0, and the file is marked as having ended early.
    int32_t Integer();
    long double Real();
    // The next word, separated by blanks: "Yes" or "No" in any case, else an error naming both and
    // the word found.
    bool YesNo();
    // A token: leading tabs skipped, then up to the next tab (consumed) or the line end (not
    // consumed); never crosses a line. Exactly "Yes", "No" or "Not Sure", else "Error in T3S value".
    T3S TriState();
    // A token as for TriState, converted to a real with a point as separator.
    long double RealToken();
    // The rest of the current line; the line end stays.
    QString RestOfLine();
    // Day, month, year, hour, minute, second (a year below 100 in the 1900s), each followed by one
    // separator; a part out of range gives 0, an impossible date raises.
    TDateTime DateTime();
    // Hour, minute and second in the same way.
    TDateTime Time();
    // The rest of the line as d/m/yyyy with an optional h:nn or h:nn:ss; anything else raises
    // EConvertError naming the text.
    TDateTime DateTimeText();

    // Moves to the start of the next line; whatever else the current line holds is passed over.
    void NextLine();
    // The next character ends the line, or the file has ended.
    bool LineEnded() const;
    bool Ended() const;

    // A number was asked for after the last one the file holds.
    bool EndedEarly() const { return FEndedEarly; }
    // Reads what is left and tells whether any of it is more than blanks, tabs and line ends.
    bool HoldsMore();

private:
    // Skips blanks, tabs and line ends; notes when nothing but them was left.
    void SkipToNumber();

    TTextFile FFile;
    bool FEndedEarly = false;
};
