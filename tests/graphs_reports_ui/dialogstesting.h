#pragma once
// The comment dialogs' tests: a record of patient "Ann Lee" (ID "A1") with a week of readings, and the
// program options on a temporary settings folder, where the dialogs remember the user name.

#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "support/recordbuilder.h"
#include "support/settingsfolder.h"
#include "support_ui/windowtesting.h"

#include <memory>

inline std::unique_ptr<TSpirometryRecordContainer> AnnLeeWeek()
{
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("A1"));
    builder.Diary(7, [](TRecordBuilder &b, int day) {
        b.Event(oeWakeUp, At(day, 6))
            .Reading(At(day, 6, 10), 450)
            .Reading(At(day, 12), 470)
            .Reading(At(day, 20), 480)
            .Event(oeGoToBed, At(day, 23));
    });
    return builder.Build();
}

class DialogsTest : public TSettingsFolderTest
{
protected:
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        Store = std::make_unique<TProgramInformation>();
        Options = std::make_unique<TProgramOptions>(*Store);
        ProgramOptionsPoint.Plug(Options.get());
        Record = AnnLeeWeek();
    }
    void TearDown() override
    {
        ProgramOptionsPoint.Plug(nullptr);
        Options.reset();
        Store.reset();
        TSettingsFolderTest::TearDown();
    }

    std::unique_ptr<TProgramInformation> Store;
    std::unique_ptr<TProgramOptions> Options;
    std::unique_ptr<TSpirometryRecordContainer> Record;
};
