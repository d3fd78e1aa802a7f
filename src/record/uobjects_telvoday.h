#pragma once
// A day entry of the oldest day files: one RECORD section per day, giving the day, whether the whole
// day was excluded, and an optional comment. Current records keep both as comments, so a day entry
// lives only while such a file is read; the day-file reader turns it into comments of the record.

#include "foundation/sysutils.h"

#include <QString>

class TSpirometryRecord;
class TTextFile;

class TReadOnlyTelvoDay
{
public:
    virtual ~TReadOnlyTelvoDay() = default;

    TDateTime Day() const { return FDay; }
    bool Exclude() const { return FExclude; }

    // Reads the section after its "RECORD:" line, up to "ENDRECORD:" or the end of the file; a
    // comment of the day is added to the record as a plain comment from the day's start to the next
    // day's. A value that cannot be read raises. Answers true.
    bool ReadFromDIF(TTextFile &f, TSpirometryRecord &record);
    // Takes the value of one tag from the rest of its line; the comment text is replaced by that of
    // a "COMMENTS:" tag.
    void UpdateValues(TTextFile &f, const QString &tag, QString &comment);

protected:
    TDateTime FDay = 0;
    bool FExclude = false;
};

class TTelvoDay : public TReadOnlyTelvoDay
{
public:
    // A day is in no list: the setters only store a changed value.
    void setDay(TDateTime value);
    void setExclude(bool value);
    void Copy(const TReadOnlyTelvoDay &other);
    // Writes the day's RECORD section, without a comment. The day file no longer has these.
    void SaveToTDF(TTextFile &f) const;
};
