/*
 * Puts questions about new values to the confirm dialog and checks the Quit, Removed and Answer
 * fields that come back. ConfirmInDialog gets the form, registers the caller's steps for the
 * moment it is open, then blocks in ConfirmValue until those steps close it. The form comes from a
 * cache, so a later question can meet widgets that an earlier one used.
 */
#include "integration/ui/ufconfirmnewvalue.h"

#include "foundation/ui/jarnlistbox.h"
#include "support_gui/lookfolder.h"
#include "support_ui/windowtesting.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Keeps the rows in list order, so comparing the result checks the order as well as the content.
QStringList ListedValues(const TfConfirmNewValue &dialog)
{
    QStringList values;
    for (int i = 0; i < dialog.clbValues->count(); ++i)
        values << dialog.clbValues->item(i)->text();
    return values;
}

// Asks about the value over the table's names; answer runs on the open dialog.
TConfirmedValue ConfirmInDialog(const QString &value, const QString &description, const QStringList &table,
                                bool allowRemove, const std::function<void(TfConfirmNewValue &)> &answer)
{
    const TCachedForm<TfConfirmNewValue> dialog = TJarnForm::CreateForm<TfConfirmNewValue>();
    // Registered first, because ConfirmValue returns only after the dialog has closed. The
    // captured references stay valid, as both objects outlive that call.
    WhenModal([&answer, &dialog](QWidget *) { answer(*dialog); });
    return dialog->ConfirmValue(value, description, table, allowRemove);
}

} // namespace

TEST(TfConfirmNewValueTest, OffersSimilarValuesAndAnswersTheChoice)
{
    // Not in alphabetical order, so the sorted list expected under "all items" must come from the
    // dialog.
    const QStringList table = {"Smith and Sons", "Acme Works", "Smyth and Sons"};
    const TConfirmedValue chosen =
        ConfirmInDialog("Smith and Son", "company", table, false, [](TfConfirmNewValue &dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Confirm new company");
            EXPECT_EQ(dialog.edtValue->text(), "Smith and Son");
            EXPECT_EQ(dialog.rbNew->text(), "This is a new company");
            EXPECT_EQ(dialog.rbExisting->text(), "This is a different spelling of an existing company");
            EXPECT_FALSE(dialog.rbRemove->isVisible()) << "a single value cannot be removed";
            EXPECT_TRUE(dialog.rbSimilarItems->isChecked());
            // One added letter still counts as similar, an unrelated name does not. "Smyth and
            // Sons", two letters away, is left unchecked here.
            EXPECT_TRUE(ListedValues(dialog).contains("Smith and Sons"));
            EXPECT_FALSE(ListedValues(dialog).contains("Acme Works"));
            EXPECT_FALSE(dialog.btnConfirm->isEnabled()) << "nothing chosen yet";
            // Saves a picture for a person to look at; the result is not checked, so a failed save
            // does not fail the test.
            dialog.grab().save(LookFolder() + "confirmnewvalue.png");
            dialog.rbAllItems->click();
            EXPECT_EQ(ListedValues(dialog), QStringList({"Acme Works", "Smith and Sons", "Smyth and Sons"}));
            // Item views take mouse events on their viewport, so the click goes there, to the
            // centre of row 1, "Smith and Sons" in the sorted list. Picking a row selects
            // rbExisting by itself.
            QTest::mouseClick(dialog.clbValues->viewport(), Qt::LeftButton, {},
                              dialog.clbValues->visualItemRect(dialog.clbValues->item(1)).center());
            EXPECT_TRUE(dialog.rbExisting->isChecked());
            dialog.btnConfirm->click();
        });
    EXPECT_FALSE(chosen.Quit);
    EXPECT_FALSE(chosen.Removed);
    EXPECT_EQ(chosen.Answer, "Smith and Sons");

    const TConfirmedValue added =
        ConfirmInDialog("Zeppelin", "agent", table, true, [](TfConfirmNewValue &dialog) {
            EXPECT_TRUE(dialog.rbAllItems->isChecked()) << "nothing similar: every value is shown";
            EXPECT_EQ(ListedValues(dialog).size(), 3);
            EXPECT_TRUE(dialog.rbRemove->isVisible());
            dialog.rbNew->click();
            dialog.btnConfirm->click();
        });
    EXPECT_EQ(added.Answer, "Zeppelin");
    EXPECT_FALSE(added.Quit);

    const TConfirmedValue removed =
        ConfirmInDialog("Zeppelin", "agent", table, true, [](TfConfirmNewValue &dialog) {
            EXPECT_FALSE(dialog.rbNew->isChecked()) << "each question starts with no choice";
            dialog.rbRemove->click();
            dialog.btnConfirm->click();
        });
    // Removal is told by the flag, with an empty text beside it.
    EXPECT_TRUE(removed.Removed);
    EXPECT_EQ(removed.Answer, "");
}

// Leaving either way sets Quit, even with "new" already chosen. Answer still holds the value asked
// about, just as for a confirmed new value, so only Quit tells the two apart.
TEST(TfConfirmNewValueTest, ClosingTheWindowOrCancelCancels)
{
    for (const bool byFrame : {true, false}) {
        const TConfirmedValue answer =
            ConfirmInDialog("Zeppelin", "job", {"Baker"}, true, [byFrame](TfConfirmNewValue &dialog) {
                dialog.rbNew->click();
                if (byFrame)
                    dialog.close();
                else
                    dialog.Button2->click();
            });
        EXPECT_TRUE(answer.Quit) << byFrame;
        EXPECT_EQ(answer.Answer, "Zeppelin");
    }
}
