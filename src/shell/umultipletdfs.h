#pragma once
// The open-record set: turns record files into open records and takes records out of the open set
// again. It owns no record: it reads files into new records, offers each to the controller's admission
// test and enters the admitted ones into one of the controller's lists; and it closes entries of
// those lists, asking first whether a changed record is to be saved.
//
// A reader is chosen by the file's upper-cased extension: ".TXF" (the XML record file) and ".PK1"
// (the Piko-1 export) are read here; the older format and the meter programs' files go through the
// converters that their subsystems register (recordfileconverters.h).

#include "record/uobjects_record.h"
#include "shell/recordfileconverters.h"
#include "shell/ucontroller_doall.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class IProcessUserMessage;
class IProcessUserMessageNestable;
class TFileController;
class TOpenRecordList;
struct TMessageTreeNode;

enum TWorkDayMethod
{
    wdmDaysOfWeek,
    wdmConsecutive
};

enum TAddEventWhen
{
    aewAlways,
    aewWhenNoMatchingEvent,
    aewWhenNoEvents
};

// The options of the standard event times, kept for the life of the process and never stored.
struct TSetEventsOptions
{
    TSetEventsOptions();
    // Whether the interpreted day of that date, n-th from the first, gets work events: by its weekday, or
    // by its place in the pattern of work and rest days counted from the first day.
    bool IsWorkDay(TDateTime day, int n) const;

    TDateTime Wake;
    TDateTime StartWork;
    // A day on when earlier than StartWork, once the job starts.
    TDateTime EndWork;
    // A day on when earlier than Wake, once the job starts.
    TDateTime Bed;
    // Shown and kept; the start-work event follows a later wake event whether it is set or not.
    bool StartWorkAfterWake = false;
    bool SetWake = false;
    bool SetStartWork = false;
    bool SetEndWork = false;
    bool SetBed = false;
    bool DeleteWake = false;
    bool DeleteStartWork = false;
    bool DeleteEndWork = false;
    bool DeleteBed = false;
    // Monday to Sunday.
    std::array<bool, 7> WorkDays{true, true, true, true, true, false, false};
    int ConsecutiveWorkDays = 0;
    int ConsecutiveRestDays = 0;
    TWorkDayMethod WorkDayMethod = wdmDaysOfWeek;
    // The work exposure of the start-work events; empty for the default.
    QString WorkExposure;
    TAddEventWhen AddIfPresent = aewAlways;
};

class TPatients
{
public:
    TPatients() = default;
    TPatients(const TPatients &) = delete;
    TPatients &operator=(const TPatients &) = delete;

    // The controller whose admission test and lists are used; it sets itself while it lives.
    void setFileController(TFileController *controller) { FController = controller; }
    // Told the file name of every record that closes and may go on the recent-files list.
    std::function<void(const QString &)> FileClosed;

    // The standard event times: the options, the dialog that edits them (the windows set it; without
    // one the job does not start) and the handlers of the batch job.
    TSetEventsOptions SetEventsInfo;
    std::function<bool(TSetEventsOptions &)> AskSetEventsOptions;
    // The options dialog; true for OK.
    bool VCLStartSetEventsMany();
    bool VCLStartSetEventsOne(TSpirometryRecordContainer &Patient);
    // Moves EndWork and Bed a day on where they come before StartWork and Wake.
    void InitialiseSetEvents();
    // Adds the events to every interpreted day of the record, inside one update bracket; presence is
    // judged on the days as they were before. Always true. A read-only record is left as it is.
    bool SetEvents(TSpirometryRecordContainer &Patient, const TVclProcOfObject &Proc);
    // "Finished adding events".
    void VCLEndSetEvents();
    void FinaliseSetEvents();

    // Saving chosen records in the older format: the handlers of the batch job, the names it sorted
    // into three lists, and the windows it needs (the windows set them). Without a file-name dialog a
    // record with no file name is listed as not named; without a summary window none is shown.
    struct TSaveTDFInfo
    {
        TSpirometryRecordContainer *rec = nullptr;
        QStringList successful;
        QStringList error;
        QStringList notover;
    };
    TSaveTDFInfo SaveTDFInfo;
    // The save dialog of older-format files, preset with the name given; true with the name chosen.
    std::function<bool(QString &)> AskTDFFileName;
    // Shows the lines of a batch summary modally.
    std::function<void(const QStringList &)> ShowSaveToTDFSummary;
    // The interpretation-mode dialog; true for OK.
    std::function<bool()> AskInterpretationMode;
    void StartSaveToTDF();
    bool VCLStartSaveToTDF();
    // Asks a name for a record without one and the overwrite question for a record marked for it, then
    // saves; every outcome is listed and the job always goes on.
    bool SaveToTDF(TSpirometryRecordContainer &Patient, const TVclProcOfObject &Proc);
    void SaveToTDFAskFilename();
    // The hint "All files saved successfully." or the summary of the three lists.
    void VCLEndSaveToTDF();
    void EndSaveToTDF();
    bool VCLAskInterpretation();
    // The summary of the three lists, as VCLEndSaveToTDF shows it.
    QStringList SaveToTDFSummary() const;

    // The record of the entry; nullptr past the end of the list.
    static TSpirometryRecordContainer *GetPatient(const TOpenRecordList &list, int index);

    // Opens every file into the list, behind the main window's wait bar (cancelling stops before the
    // next file), the messages of each file under its name. True when every record of every file was
    // admitted and nothing was reported. The nodes show the messages in any case.
    bool AddFromFilenames(const QStringList &fileNames, TMessageTreeNode &nodes,
                          const QList<int> *eprRecordIds, const TTelvoLoadingOptions &options,
                          TOpenRecordList &list);
    // One file, its messages under its name in the nodes.
    bool AddFromFilename(const QString &fileName, TMessageTreeNode &nodes, int eprRecordId,
                         const TTelvoLoadingOptions &options, TOpenRecordList &list);
    // One file, its messages to the sink (to the sink's child of the same position for each record
    // read, when the sink has children).
    bool AddFromFilename(const QString &fileName, IProcessUserMessageNestable &sink, int eprRecordId,
                         const TTelvoLoadingOptions &options, TOpenRecordList &list);

    // Closes the entry after the save question; false when it stays open (Cancel, or a failed save).
    bool DeleteOneFromList(TOpenRecordList &list, int index);
    // Closes the entry without asking; always true.
    bool DeleteOneFromListNoQueryClose(TOpenRecordList &list, int index);
    // Closes every entry, from the last to the first; an entry kept open stays and the rest go on.
    void DeleteObjects(TOpenRecordList &list);
    void DeleteObjectsNoQueryClose(TOpenRecordList &list);

    // Every record of the list that is not read only gets a pseudonym for its patient ("Anom001", ...;
    // one per patient name, ignoring letter case), no other names, and "Anom" as ID and workplace.
    static void Anonymise(const TOpenRecordList &list);
    // The same over the lists in turn, with one pseudonym for each patient name across all of them, so
    // that two patients never share one.
    static void Anonymise(const std::vector<const TOpenRecordList *> &lists);

    // The readers, by the upper-cased extension of the file name; problems go to the sink. Records read
    // before a failure are kept in records.
    void ReadRecordFile(const QString &fileName, IProcessUserMessageNestable &sink,
                        TReadRecords &records) const;
    static void ReadPK1(const QString &fileName, IProcessUserMessage &sink, TReadRecords &records);

private:
    // Steps after the question: the entry leaves the list, the recent-files list hears of the record,
    // the controller's views let go of it, then it is freed (telling its windows).
    void RemoveEntry(TOpenRecordList &list, int index);

    TFileController *FController = nullptr;
};
