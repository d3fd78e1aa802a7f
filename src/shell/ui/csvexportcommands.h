#pragma once
// The main window's exports of the open records to comma-separated files.

#include "shell/csvexports.h"

class QString;
class QWidget;
class TMainForm;
class TSpirometryRecordContainer;

// The main window's save dialog of comma-separated files; false when cancelled.
bool AskCSVFileName(QWidget *parent, QString &fileName);
// The window's open records, in its order.
std::vector<TSpirometryRecordContainer *> OpenRecords(const TMainForm &window);

// Asks the file with the CSV save dialog, then exports every open record in the window's order and
// says "Success" or "Failure"; a cancelled dialog writes nothing.
void RunBlowExport(TMainForm &window, TBlowExport kind);
// The same for the record export, behind the window's wait bar.
void RunRecordExport(TMainForm &window);
