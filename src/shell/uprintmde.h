#pragma once
// The paper data sheet: a page a week, Monday to Sunday, with a label column and seven day columns. Its
// rows hold the day names and dates, blank rows for the worker to fill in (start and end of work, jobs
// done, treatment) and one row an hour, in which the record's readings and day events are printed.

class IProcessUserMessage;
class TPagePrinter;
class TSpirometryRecordReadOnly;

class TPrintMDE
{
public:
    // Records the data sheet of the record as the page printer's document (closed also when drawing
    // fails). A record without readings or events gets no page, and the sink is told why.
    void PrintToPagePrinter(const TSpirometryRecordReadOnly &record, TPagePrinter &printer,
                            IProcessUserMessage &sink) const;
};
