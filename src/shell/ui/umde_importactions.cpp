// The data sheet's "Import Readings" actions: one per meter import, enabled while the record is writable
// and its import registered; each adds what the import read and scrolls to its earliest reading.

#include "shell/ui/umde.h"

#include "record/uobjects_record.h"
#include "shell/ui/umde_meterimports.h"

#include <QAction>
#include <QMenu>

// Each action carries its import's enum value as data. A trigger looks the function up by that
// value when it fires, and UpdateImportActions reads the value back to enable or disable the
// action. The menu that takes the actions is made in CreateActions, so that must run first, and
// this must run before UpdateImportActions, which uses every action without a null check.
void TfMDE::CreateImportActions()
{
    const auto make = [this](const QString &caption, const QString &hint, TMeterImport import) {
        auto *action = new QAction(caption, this);
        action->setStatusTip(hint);
        if (!hint.isEmpty())
            action->setToolTip(hint);
        action->setData(static_cast<int>(import));
        connect(action, &QAction::triggered, this, [this, caption, import] {
            Run(caption, [&] {
                // Comes before the record is fetched and tested, so the tests below see the state
                // that the commit leaves.
                CommitPendingCell();
                // A copy of the function, so a registration changed while the import runs does not
                // pull it from under the call.
                const TMeterImportFunction function = MeterImport(import);
                const TSpirometryRecordReadOnly *record = RecordL();
                if (!function || !record || record->IsReadOnly())
                    return;
                const TDateTime first = function(*RecordE());
                // An import that read nothing answers 0, and the sheet then stays where it is.
                if (first > 0)
                    ScrollTo(first);
            });
        });
        return action;
    };
    actnImportEMW1 = make(QStringLiteral("From eMini-Wright"), QString(), TMeterImport::EMW1);
    actnImportMobilePhone = make(QStringLiteral("From PEF Logger"), QString(), TMeterImport::PEFLogger);
    actnImportMWD =
        make(QStringLiteral("From Telvo Mini-Wright Digital"),
             QStringLiteral("Import Readings from Mini Wright Digital Meter (must be an Telvo version)"),
             TMeterImport::MiniWrightDigital);
    actnImportAsma1 =
        make(QStringLiteral("From Vitalograph Asma-1"),
             QStringLiteral("Import Readings from Vitalograph Asma-1 Meter"), TMeterImport::Asma1);
    actnImportSmartRaveVuri =
        make(QStringLiteral("From Smart Peak Flow"),
             QStringLiteral("Import Readings from a Smart Peak Flow meter"), TMeterImport::SmartPeakFlow);
    pmImportReadings->addActions({actnImportEMW1, actnImportMWD, actnImportAsma1, actnImportSmartRaveVuri});
}

void TfMDE::UpdateImportActions()
{
    const bool writable = RecordL() && !RecordL()->IsReadOnly();
    for (QAction *action :
         {actnImportEMW1, actnImportMWD, actnImportAsma1, actnImportSmartRaveVuri, actnImportMobilePhone})
        action->setEnabled(writable && MeterImport(static_cast<TMeterImport>(action->data().toInt())));
}
