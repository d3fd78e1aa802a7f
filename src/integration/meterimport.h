#pragma once
// What the imports of meter files share: the record they add to, the two sinks (the memo's lines and
// the messages shown to the user), the one-second duplicate test, the earliest date-time handled and
// the readers of the meters' dates, times and numbers.

#include "foundation/sysutils.h"
#include "foundation/telvoconstants.h"

#include <QString>
#include <QStringList>

#include <set>
#include <vector>

class IProcessUserMessage;
class TSpirometryReadingContainer;
class TSpirometryRecord;

namespace pugi {
class xml_document;
}

// The date-times of a record's timeline, sorted once, and of the readings an import adds: inside the
// import's update bracket the timeline itself stays unsorted until the bracket closes.
class TTimelineDateTimes
{
public:
    explicit TTimelineDateTimes(const TSpirometryRecord &record);
    // True when one lies less than a second from dt.
    bool HoldsNear(TDateTime dt) const;
    void Add(TDateTime dt) { FDateTimes.insert(dt); }

private:
    std::multiset<TDateTime> FDateTimes;
};

class TMeterFileImport
{
public:
    // The record is the caller's editable view, inside the caller's update bracket.
    TMeterFileImport(TSpirometryRecord &record, IProcessUserMessage &lines, IProcessUserMessage &messages);
    TMeterFileImport(const TMeterFileImport &) = delete;
    TMeterFileImport &operator=(const TMeterFileImport &) = delete;

    // The earliest date-time handled, 0 when none.
    TDateTime EarliestDT() const { return FEarliestDT; }

protected:
    void Line(const QString &text);
    void Show(const QString &text);
    // True, with the "already exists" line, when the timeline holds an item less than a second from dt.
    bool AlreadyThere(int number, TDateTime dt);
    // Adds the reading to the record and to the duplicate test.
    TSpirometryReadingContainer *AddReading(const std::vector<float> &values, TDateTime dt,
                                            const std::vector<TDFReadingType> &types);
    void KeepEarliest(TDateTime dt);
    void ShowSummary(int converted, int attempted);

    TSpirometryRecord &FPatient;

private:
    IProcessUserMessage &FLines;
    IProcessUserMessage &FMessages;
    TTimelineDateTimes FDateTimes;
    TDateTime FEarliestDT = 0;
};

// "Reading " number " already exists at " the date-time ", skipping this reading."
QString AlreadyExistsText(int number, TDateTime dt);

// The text "Unable to open file" and the name in double quotes.
QString UnableToOpenText(const QString &fileName);

// The lines of a text file as the house reads text (one byte per character); a UTF-8 byte-order mark
// is skipped, and a file holding a null byte is no text and has no lines. False when it cannot be read.
bool ReadTextLines(const QString &fileName, QStringList &lines);
// The same for a UTF-8 file; a file that is not UTF-8 has no lines.
bool ReadUtf8Lines(const QString &fileName, QStringList &lines);

// An XML file with a root element; false when it cannot be read or is no XML.
bool LoadMeterXML(const QString &fileName, pugi::xml_document &document);
// What an unreadable reply of the Mini-Wright Digital's download program shows.
QString MiniWrightDigitalUnreadableText(const QString &fileName);

// The fields of one line of a comma-separated meter file, each without the blanks around it: some
// programs write ", " between fields.
QStringList ReadMeterFields(const QString &line);

// Day, month and four-digit year between "/" ("1/2/2015", "01/02/2015"), a real day of the calendar.
bool ReadMeterDate(const QString &text, TDateTime &date);
// Hours and minutes, with or without seconds, between ":" ("8:05", "08:05:30"); within one day.
bool ReadMeterTime(const QString &text, TDateTime &time);
// A meter date, a blank, a meter time; a date-time before 1900, which a record cannot keep, is none.
bool ReadMeterDateTime(const QString &text, TDateTime &dateTime);
// Whether a record can keep the text: it holds no character that an XML file cannot hold (a control
// character other than tab and the line ends, U+FFFE, U+FFFF), which would make the record unsaveable.
bool IsMeterText(const QString &text);
// A finite decimal number with "." whatever the user's locale.
bool ReadMeterNumber(const QString &text, double &value);
// A meter number above 0: a value of 0 is no value, and no meter measures a negative flow or volume.
bool ReadMeterValue(const QString &text, double &value);
