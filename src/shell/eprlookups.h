#pragma once
// The electronic patient record's tables of names, as the header dialogs look them up. The EPR
// subsystem registers its database at start-up; with none registered the EPR mode is off and the
// look-ups stay hidden.

#include "foundation/plugpoint.h"

#include <QString>
#include <QStringList>

enum TEPRLookupTable
{
    eltWorkplaces,
    eltTreatments,
    eltDevSets,
    eltJobs
};

class IEPRLookups
{
public:
    virtual ~IEPRLookups() = default;
    virtual bool EPRMode() const = 0;
    // The values of the field over every row of the table, sorted.
    virtual QStringList TableValues(TEPRLookupTable table, const QString &fieldName) = 0;
};

// Not owned; nullptr unregisters.
extern TPlugPoint<IEPRLookups> EPRLookupsPoint;
IEPRLookups *EPRLookups();
// Both the EPR user-interface switch and the EPR mode are on.
bool EPRLookupsShown();
