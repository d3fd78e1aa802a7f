#pragma once
// The EPR's search of record files by file name, which the import of supplemental information uses
// without showing the EPR's search window. The EPR windows register it; with none registered the EPR is
// not in use and nothing is searched.

#include "foundation/plugpoint.h"

#include <QList>
#include <QString>

// A record file the EPR lists, with the id of its EPR entry.
struct TEPRFile
{
    QString FileName;
    int RecordID = 0;
};

class IEPRFileSearch
{
public:
    virtual ~IEPRFileSearch() = default;
    virtual bool UsingEPR() const = 0;
    // The files the EPR lists under the file name without folder and extension.
    virtual QList<TEPRFile> SearchForFileStub(const QString &stub) = 0;
};

// Not owned; nullptr when none is registered.
extern TPlugPoint<IEPRFileSearch> EPRFileSearchPoint;
IEPRFileSearch *EPRFileSearch();
