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

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class IProcessUserMessage;
class IProcessUserMessageNestable;
class TFileController;
class TOpenRecordList;
struct TMessageTreeNode;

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

    // The readers, by the upper-cased extension of the file name; problems go to the sink. Records read
    // before a failure are kept in records.
    void ReadRecordFile(const QString &fileName, IProcessUserMessage &sink, TReadRecords &records) const;
    static void ReadPK1(const QString &fileName, IProcessUserMessage &sink, TReadRecords &records);

private:
    // Steps after the question: the entry leaves the list, the recent-files list hears of the record,
    // the controller's views let go of it, then it is freed (telling its windows).
    void RemoveEntry(TOpenRecordList &list, int index);

    TFileController *FController = nullptr;
};
