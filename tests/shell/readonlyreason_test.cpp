/*
 * Brings a new record into one state per case through its setters and compares the title given for
 * that state; of the hint only the beginning is checked.
 */
#include "shell/readonlyreason.h"

#include "shelltesting.h"

#include <gtest/gtest.h>

#include <functional>

// Each way a record comes to be read only has its own words; a record that may be changed has none.
TEST(ReadOnlyReason, NamesWhyTheRecordIsReadOnly)
{
    // The flags decide the words. A server record without its details node and one whose details
    // node is read only get a reason of their own; a record with nothing but the read-only flag
    // set gets the plain title.
    const struct
    {
        const char *Name;
        std::function<void(TSpirometryRecord &)> Make;
        const char *Title;
    } cases[] = {
        {"writable", [](TSpirometryRecord &) {}, ""},
        {"a server record this computer has no patient details for",
         [](TSpirometryRecord &record) {
             record.Demographic()->setInInternetDatabase(true);
             record.Demographic()->setInternetRecordID(1323);
             record.setIsReadOnly(true);
         },
         "read only: its patient's details are not on this computer"},
        {"details shared read only",
         [](TSpirometryRecord &record) {
             record.Demographic()->setInInternetDatabase(true);
             record.Demographic()->setInternetPatientID(907);
             record.Demographic()->setPatientDetailsRecordNodeAvailable(true);
             record.Demographic()->setPatientDetailsReadOnlyRecord(true);
             record.setIsReadOnly(true);
         },
         "read only: its patient's details came read only"},
        {"a newer file", [](TSpirometryRecord &record) { record.setIsReadOnly(true); }, "read only"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Built anew for every case, so no flag carries over from the one before.
        const auto record = TRecordBuilder().Patient("Ann", "Lee", "A1").Days(1).Build();
        c.Make(*record->EditableIgnoringReadOnly());
        const TReadOnlyReason reason = ReadOnlyReason(*record->Locked());
        EXPECT_EQ(reason.Title, QString::fromUtf8(c.Title));
        // The hint has to begin with these words exactly when there is a title, so for the
        // writable case it must not.
        EXPECT_EQ(reason.Hint.startsWith("Read only"), !reason.Title.isEmpty()) << reason.Hint.toStdString();
    }
}
