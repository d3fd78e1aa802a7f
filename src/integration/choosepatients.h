#pragma once
// The choice of patients that the converters of meter programs' files and databases ask of the user:
// the names of the patients found, all ticked at first; the user unticks those not to open. The
// windows register the chooser at start-up, tests a scripted one. With none registered every choice is
// Cancel, so that nothing is opened behind the user's back.

#include "foundation/plugpoint.h"

#include <QString>
#include <QStringList>

#include <optional>

class IProcessUserMessageNestable;

class IChoosePatients
{
public:
    virtual ~IChoosePatients() = default;

    // The chooser captioned caption, with title above the names. The ticked names in list order on OK,
    // nothing on Cancel.
    virtual std::optional<QStringList> ChoosePatients(const QString &caption, const QString &title,
                                                      const QStringList &names) = 0;
};

// Not owned; nullptr puts the one that always cancels back.
extern TPlugPoint<IChoosePatients> ChoosePatientsPoint;
IChoosePatients &PatientChooser();

// Asks the registered chooser. On Cancel reports "Cancelled by user" to the sink with the status
// "error" and answers nothing.
std::optional<QStringList> ChoosePatientsOrCancel(IProcessUserMessageNestable &sink, const QString &caption,
                                                  const QString &title, const QStringList &names);

// The converters' common step: asks the registered chooser. On Cancel reports "Cancelled by user" to
// the sink with the status "error" and answers nothing; on OK makes one child of the sink per chosen
// name, captioned with it, in the order of the names answered, so that the converter's records (made
// in that order) find their sinks by position.
std::optional<QStringList> ChooseRecordPatients(IProcessUserMessageNestable &sink, const QString &caption,
                                                const QString &title, const QStringList &names);
