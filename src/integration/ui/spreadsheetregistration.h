#pragma once
// The spreadsheet object that the program options make, the desktop program that opens the workbooks it
// leaves for the user, and the reader of Micro Medical worksheets, registered for as long as the process
// is wired.

class TSpreadsheetRegistration
{
public:
    TSpreadsheetRegistration();
    ~TSpreadsheetRegistration();
    TSpreadsheetRegistration(const TSpreadsheetRegistration &) = delete;
    TSpreadsheetRegistration &operator=(const TSpreadsheetRegistration &) = delete;
};
