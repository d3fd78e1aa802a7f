/*
 * Tests the dialog that edits two things at once: the supplemental pairs of one record and the
 * pick lists held in the program's options. The fixture swaps known pick lists into those shared
 * options and builds a record with one pair; Show then runs a test's steps in a new dialog. Steps
 * that open a further box first queue its answer with AnswerInput or AnswerPair, then trigger the
 * action. Edits stay in the dialog until OK, so the record and the options are checked after Show
 * has returned.
 */
#include "integration/ui/ufuservalues.h"

#include "integration/ui/ufsupplementalinfo.h"
#include "support/recordbuilder.h"
#include "support_ui/windowtesting.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Answers the input box that opens next, checking its caption and the text it shows.
void AnswerInput(const QString &caption, const QString &shown, const QString &answer)
{
    // Captured by value, since the callback runs after this function has returned, when the
    // triggered action opens its box.
    WhenModal([caption, shown, answer](QWidget *modal) {
        auto *input = qobject_cast<QInputDialog *>(modal);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->windowTitle(), caption);
        // Checked before the answer replaces it: a new entry starts empty, a change starts with
        // the present text.
        EXPECT_EQ(input->textValue(), shown);
        input->setTextValue(answer);
        input->accept();
    });
}

// Answers the pair dialog that opens next with a name and a value.
void AnswerPair(const QString &name, const QString &value)
{
    WhenModal([name, value](QWidget *modal) {
        auto *dialog = qobject_cast<TfSupplementalInfo *>(modal);
        ASSERT_NE(dialog, nullptr);
        // The name goes first because it decides which values the box offers. With "Job", whose
        // list restricts, "Job2" can be chosen only once that list is loaded.
        dialog->cbName->setEditText(name);
        dialog->cbValue->setCurrentText(value);
        dialog->btnOK->click();
    });
}

QStringList ListTexts(const QListWidget &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

// Gives "name=value" texts in stored order, so a comparison also checks the order of the pairs.
QStringList Pairs(const TJarnStringListReadOnly &pairs)
{
    QStringList texts;
    for (int i = 0; i < pairs.Count(); ++i)
        texts << pairs.getName(i) + "=" + pairs.getValue(i);
    return texts;
}

QStringList Names(const TKeyNameValuesList &lists)
{
    QStringList names;
    for (int i = 0; i < lists.Count(); ++i)
        names << lists.getByIndex(i).KeyName();
    return names;
}

// Gives each test the same three pick lists and a record whose single pair is Smoker=Smoker2.
class UserValuesDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copied before the options are overwritten below, so that TearDown can put them back for
        // later tests.
        FKept.Copy(TelvoOptions().KeyNameValues());
        TKeyNameValuesList lists;
        // Each list gets three values made from its name, such as Job1 to Job3, so a text shows
        // which list it came from. Job alone restricts.
        for (const QString name : {"Smoker", "Job", "Pets"}) {
            auto list = std::make_unique<TKeyNameValues>();
            list->setKeyName(name);
            list->setValues({name + "1", name + "2", name + "3"});
            list->setRestrictEntry(name == "Job");
            lists.Add(std::move(list));
        }
        TelvoOptions().KeyNameValues().Copy(lists);
        Record = TRecordBuilder().Build();
        Record->Editable()->Demographic()->SupplementalInformation()->AddnameValuePair("Smoker", "Smoker2");
        // Clears the flag after the pair is added, so that Modified() later reports what the
        // dialog did and not this preparation.
        Record->Editable()->setModified(false);
    }
    void TearDown() override { TelvoOptions().KeyNameValues().Copy(FKept); }

    // Shows the dialog for the record and runs work in it; work closes it.
    int Show(const std::function<void(TfUserValues &)> &work)
    {
        // A new dialog for each call, so edits cancelled in one showing cannot reach the next
        // through its widgets.
        const TCachedForm<TfUserValues> dialog = TJarnForm::CreateForm<TfUserValues>();
        dialog->FPatient = Record->Editable();
        WhenModal([&work, &dialog](QWidget *) { work(*dialog); });
        return dialog->ShowModal();
    }

    std::unique_ptr<TSpirometryRecordContainer> Record;

private:
    TKeyNameValuesList FKept;
};

} // namespace

// On show: the record's pairs, the pick lists with the first name and its first value selected.
TEST_F(UserValuesDialog, ShowsThePairsAndThePickLists)
{
    Show([](TfUserValues &d) {
        ASSERT_EQ(d.lvValues->topLevelItemCount(), 1);
        EXPECT_EQ(d.lvValues->topLevelItem(0)->text(0), "Smoker");
        EXPECT_EQ(d.lvValues->topLevelItem(0)->text(1), "Smoker2");
        EXPECT_EQ(ListTexts(*d.lbPickListNames), (QStringList{"Smoker", "Job", "Pets"}));
        EXPECT_EQ(d.lbPickListNames->currentRow(), 0);
        EXPECT_EQ(ListTexts(*d.lbPickListValues), (QStringList{"Smoker1", "Smoker2", "Smoker3"}));
        EXPECT_EQ(d.lbPickListValues->currentRow(), 0);
        // The pair is listed but not yet chosen, so there is nothing to edit.
        EXPECT_FALSE(d.actnEditInfo->isEnabled());
        d.lbPickListNames->setCurrentRow(1);
        EXPECT_TRUE(d.cbRestrict->isChecked());
        EXPECT_EQ(ListTexts(*d.lbPickListValues), (QStringList{"Job1", "Job2", "Job3"}));
        d.btnCancel->click();
    });
}

// Adding to three names selects the fourth with its empty values; removing the last of three selects
// the new last; names and values are stored trimmed, and a blank new name or value adds nothing.
TEST_F(UserValuesDialog, PickListChangesKeepASensibleSelection)
{
    Show([](TfUserValues &d) {
        AnswerInput("New Pick List", "", "   ");
        d.actnAddName->trigger();
        EXPECT_EQ(d.lbPickListNames->count(), 3);

        AnswerInput("New Pick List", "", "  Diet  ");
        d.actnAddName->trigger();
        EXPECT_EQ(ListTexts(*d.lbPickListNames), (QStringList{"Smoker", "Job", "Pets", "Diet"}));
        EXPECT_EQ(d.lbPickListNames->currentRow(), 3);
        EXPECT_EQ(d.lbPickListValues->count(), 0);
        EXPECT_FALSE(d.actnEditValue->isEnabled());

        AnswerInput("New Pick List Value", "", " Vegan ");
        d.actnAddValue->trigger();
        // The box is accepted with an empty text, not cancelled, so this tests the refusal of the
        // blank itself.
        AnswerInput("New Pick List Value", "", "");
        d.actnAddValue->trigger();
        EXPECT_EQ(ListTexts(*d.lbPickListValues), QStringList{"Vegan"});
        EXPECT_EQ(d.lbPickListValues->currentRow(), 0);

        // Diet is row 3 of four, so its removal moves the selection to row 2, Pets. Removing that
        // as well leaves Job selected at row 1.
        d.actnRemoveName->trigger();
        EXPECT_EQ(d.lbPickListNames->currentRow(), 2);
        d.actnRemoveName->trigger();
        EXPECT_EQ(ListTexts(*d.lbPickListNames), (QStringList{"Smoker", "Job"}));
        EXPECT_EQ(d.lbPickListNames->currentRow(), 1);
        EXPECT_EQ(ListTexts(*d.lbPickListValues), (QStringList{"Job1", "Job2", "Job3"}));
        EXPECT_EQ(d.lbPickListValues->currentRow(), 0);

        d.lbPickListValues->setCurrentRow(2);
        // Unlike a new value, a changed one may be blank: " " is trimmed and replaces "Job3" with
        // an empty entry.
        AnswerInput("Change Pick List Value", "Job3", " ");
        d.actnEditValue->trigger();
        EXPECT_EQ(ListTexts(*d.lbPickListValues), (QStringList{"Job1", "Job2", ""}));
        EXPECT_EQ(d.lbPickListValues->currentRow(), 2);
        d.actnRemoveValue->trigger();
        EXPECT_EQ(d.lbPickListValues->currentRow(), 1);

        // Renaming changes the name in place: the list keeps its row, its values and the row
        // selected among them.
        AnswerInput("Change Pick List name", "Job", " Work ");
        d.actnEditName->trigger();
        EXPECT_EQ(ListTexts(*d.lbPickListNames), (QStringList{"Smoker", "Work"}));
        EXPECT_EQ(d.lbPickListNames->currentRow(), 1);
        EXPECT_EQ(d.lbPickListValues->currentRow(), 1);
        d.btnOK->click();
    });
    EXPECT_EQ(Names(TelvoOptions().KeyNameValues()), (QStringList{"Smoker", "Work"}));
    // The renamed Job list still restricts, and has two values left because the blanked third was
    // removed.
    const TKeyNameValues &work = TelvoOptions().KeyNameValues().getByIndex(1);
    EXPECT_TRUE(work.RestrictEntry());
    EXPECT_EQ(work.Count(), 2);
}

// OK writes the pairs in row order and the pick lists; Cancel leaves the record and the options as they
// were, whatever was added.
TEST_F(UserValuesDialog, OkWritesPairsAndPickListsCancelNeither)
{
    // Shared by both showings, so the button pressed at the end is the one difference between
    // them.
    const auto edit = [](TfUserValues &d) {
        AnswerPair("Job", "Job2");
        d.actnAddInfo->trigger();
        // Edit works on the current row. The new Job pair went in after Smoker, so row 0 is still
        // the record's own pair.
        d.lvValues->setCurrentItem(d.lvValues->topLevelItem(0));
        // "Never" is not among Smoker1 to Smoker3; it is accepted because the list does not
        // restrict until the click at the end of these steps.
        AnswerPair("Smoker", "Never");
        d.actnEditInfo->trigger();
        AnswerInput("New Pick List", "", "Diet");
        d.actnAddName->trigger();
        // Adding Diet selected it, so Smoker has to be selected again before its restriction is
        // switched on.
        d.lbPickListNames->setCurrentRow(0);
        d.cbRestrict->click();
    };
    EXPECT_EQ(Show([&edit](TfUserValues &d) {
                  edit(d);
                  d.btnCancel->click();
              }),
              QDialog::Rejected);
    EXPECT_EQ(Pairs(*Record->Locked()->Demographic()->SupplementalInformation()),
              QStringList{"Smoker=Smoker2"});
    EXPECT_FALSE(Record->Locked()->Modified());
    EXPECT_EQ(Names(TelvoOptions().KeyNameValues()), (QStringList{"Smoker", "Job", "Pets"}));
    EXPECT_FALSE(TelvoOptions().KeyNameValues().getByIndex(0).RestrictEntry());

    // Repeats the steps from the untouched state. Had the cancelled run left something behind, a
    // second Diet or Job would show up here.
    EXPECT_EQ(Show([&edit](TfUserValues &d) {
                  edit(d);
                  d.btnOK->click();
              }),
              QDialog::Accepted);
    // The edited pair keeps its first place and the added one follows it.
    EXPECT_EQ(Pairs(*Record->Locked()->Demographic()->SupplementalInformation()),
              (QStringList{"Smoker=Never", "Job=Job2"}));
    EXPECT_TRUE(Record->Locked()->Modified());
    EXPECT_EQ(Names(TelvoOptions().KeyNameValues()), (QStringList{"Smoker", "Job", "Pets", "Diet"}));
    EXPECT_TRUE(TelvoOptions().KeyNameValues().getByIndex(0).RestrictEntry());

    // Removing every pair empties the record's.
    Show([](TfUserValues &d) {
        // The record still holds the two pairs saved above, so this removes several rows in one
        // go.
        d.lvValues->selectAll();
        d.actnRemoveInfo->trigger();
        d.btnOK->click();
    });
    EXPECT_EQ(Record->Locked()->Demographic()->SupplementalInformation()->Count(), 0);
}
