/*
 * Drives the dialog for one name and value pair through its own widgets while it runs modally.
 * Enter hands the dialog the pair, the pairs already present and the pick lists, runs the test's
 * callback once the dialog is open, and presses OK. What the open widgets show is checked inside
 * that callback; the outcome comes back as a TAnswer read after closing. The dialog gets the
 * present pairs and the pick lists as plain pointers, so a test keeps both alive until Enter
 * returns.
 */
#include "integration/ui/ufsupplementalinfo.h"

#include "foundation/jarnlists_strings.h"
#include "foundation/telvoconstants_options.h"
#include "support_ui/windowtesting.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// One restricting and one free list, so that a test can tell the two behaviours of the value box
// apart.
TKeyNameValuesList PickLists()
{
    TKeyNameValuesList lists;
    const auto add = [&lists](const QString &name, bool restrict, const QStringList &values) {
        auto list = std::make_unique<TKeyNameValues>();
        list->setKeyName(name);
        list->setRestrictEntry(restrict);
        list->setValues(values);
        // The list is moved into the collection, so its name, restriction and values have to be
        // set before this.
        lists.Add(std::move(list));
    };
    add("Smoker", true, {"A", "B"});
    add("Job", false, {"Baker", "Welder"});
    return lists;
}

struct TAnswer
{
    bool Accepted = false;
    QString Name, Value;
};

// Opens the dialog on the pair over the present pairs, lets look see it, then presses OK.
TAnswer Enter(const QString &name, const QString &value, const TJarnStringListReadOnly &present,
              const TKeyNameValuesList &pickLists, const std::function<void(TfSupplementalInfo &)> &look)
{
    const TCachedForm<TfSupplementalInfo> dialog = TJarnForm::CreateForm<TfSupplementalInfo>();
    dialog->setInfoName(name);
    dialog->setInfoValue(value);
    dialog->FNameStrings = &present;
    dialog->FPickLists = &pickLists;
    // Has to be set up before ShowModal, which blocks until the dialog closes. Capturing by
    // reference works because the callback runs inside that call.
    WhenModal([&look, &dialog](QWidget *) {
        look(*dialog);
        dialog->btnOK->click();
        // A refused OK leaves the dialog open, and ShowModal would then never return. Cancel ends
        // it, which turns the refusal into Accepted == false.
        if (dialog->isVisible())
            dialog->btnCancel->click();
    });
    TAnswer answer;
    answer.Accepted = dialog->ShowModal() == QDialog::Accepted;
    answer.Name = dialog->InfoName();
    answer.Value = dialog->InfoValue();
    EXPECT_TRUE(dialog->cbValue->isEditable()) << "the value box keeps free text after closing";
    return answer;
}

} // namespace

// The value box offers the values of the pick list named exactly; a restricting list takes only them,
// with the pair's value selected when it is one of them.
TEST(SupplementalInfoDialog, ValueBoxFollowsThePickListOfTheName)
{
    const TKeyNameValuesList pickLists = PickLists();
    const TJarnStringListContainer present;
    struct TCase
    {
        QString Name, Value;
        bool Editable;
        QStringList Items;
        QString Shown;
    };
    // "C" is not in Smoker's list, so the restricted box shows nothing, while "Nurse" stays
    // because Job's list is free. "smoker" differs in case from "Smoker", matches no list and so
    // gets an editable box without items.
    for (const TCase &c :
         {TCase{"Smoker", "C", false, {"A", "B"}, ""}, TCase{"Smoker", "B", false, {"A", "B"}, "B"},
          TCase{"Job", "Nurse", true, {"Baker", "Welder"}, "Nurse"}, TCase{"smoker", "C", true, {}, "C"},
          TCase{"Pets", "Cat", true, {}, "Cat"}}) {
        const TAnswer answer =
            Enter(c.Name, c.Value, *present.Locked(), pickLists, [&c](TfSupplementalInfo &d) {
                EXPECT_EQ(d.cbValue->isEditable(), c.Editable) << c.Name.toStdString();
                QStringList items;
                for (int i = 0; i < d.cbValue->count(); ++i)
                    items << d.cbValue->itemText(i);
                EXPECT_EQ(items, c.Items);
                EXPECT_EQ(d.cbValue->currentText(), c.Shown);
            });
        EXPECT_TRUE(answer.Accepted);
        EXPECT_EQ(answer.Name, c.Name);
        // The pair takes what the box showed, not what was passed in: "Smoker" with "C" comes back
        // with an empty value.
        EXPECT_EQ(answer.Value, c.Shown);
    }
}

// Typing a name switches the value box at once: to the restricted list and back to free text.
TEST(SupplementalInfoDialog, TypingANameSwitchesTheValueBox)
{
    const TKeyNameValuesList pickLists = PickLists();
    const TJarnStringListContainer present;
    // The empty start name matches no list, so "B" begins as free text and has to survive both
    // switches.
    const TAnswer answer = Enter("", "B", *present.Locked(), pickLists, [](TfSupplementalInfo &d) {
        EXPECT_EQ(d.cbName->count(), 2);
        d.cbName->setEditText("Smoker");
        EXPECT_FALSE(d.cbValue->isEditable());
        EXPECT_EQ(d.cbValue->currentText(), "B");
        // One letter short of "Smoker" matches no list: the items go, but the text that was
        // selected stays.
        d.cbName->setEditText("Smoke");
        EXPECT_TRUE(d.cbValue->isEditable());
        EXPECT_EQ(d.cbValue->count(), 0);
        EXPECT_EQ(d.cbValue->currentText(), "B");
    });
    EXPECT_EQ(answer.Name, "Smoke");
    EXPECT_EQ(answer.Value, "B");
}

// OK refuses an empty name, and a name of another present pair in any letter case; the pair's own name
// is no second use of it.
TEST(SupplementalInfoDialog, OkRefusesEmptyAndPresentNames)
{
    // Without pick lists the value box stays free, so the name alone decides whether OK is
    // accepted.
    const TKeyNameValuesList pickLists;
    TJarnStringListContainer present;
    present.Editable()->AddnameValuePair("Smoker", "Yes");
    present.Editable()->AddnameValuePair("Job", "Baker");
    const QString empty = "Please enter the name of the information";
    const QString twice = "This name is already present, please enter a different one";
    struct TCase
    {
        QString Start, Typed, Message;
    };
    // "SMOKER" passes because the pair being edited is itself "Smoker"; "job" meets the other
    // pair, "Job". Two blanks count as an empty name.
    for (const TCase &c : {TCase{"Smoker", "Smoker", ""}, TCase{"Smoker", "SMOKER", ""},
                           TCase{"Smoker", "Pets", ""}, TCase{"Smoker", "job", twice},
                           TCase{"", "JOB", twice}, TCase{"", "", empty}, TCase{"Smoker", "  ", empty}}) {
        // Created anew for each case, so Asked holds the messages of that case alone.
        TScriptedMessageBoxes boxes;
        if (!c.Message.isEmpty())
            boxes.Answers << QMessageBox::Ok;
        const TAnswer answer = Enter(c.Start, "x", *present.Locked(), pickLists,
                                     [&c](TfSupplementalInfo &d) { d.cbName->setEditText(c.Typed); });
        EXPECT_EQ(answer.Accepted, c.Message.isEmpty())
            << c.Start.toStdString() << " -> " << c.Typed.toStdString();
        // Stops the test before first() could be called on an empty list, and also catches a
        // message where none is due.
        ASSERT_EQ(boxes.Asked.size(), c.Message.isEmpty() ? 0 : 1);
        if (!c.Message.isEmpty()) {
            EXPECT_EQ(boxes.Asked.first().Text, c.Message);
        }
    }
}
