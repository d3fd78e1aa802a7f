// Pictures of the comment dialogs and the list windows for people to look at; nothing is compared.

#include "dialogstesting.h"

#include "graphs_reports/ui/dialogs/ucheckalloutliers.h"
#include "graphs_reports/ui/dialogs/ufentercommentsfordaterange.h"
#include "graphs_reports/ui/dialogs/ufenteropinion.h"
#include "graphs_reports/ui/ufviewcomments.h"
#include "graphs_reports/ui/ufviewopinions.h"
#include "record/uobjects_comments.h"
#include "support_gui/lookfolder.h"

#include <QTest>

namespace {

// Fifty milliseconds of event loop between showing and grabbing give the widget time to lay itself
// out and paint. The picture's file is named after the second argument, so a later call with the
// same name writes over the earlier picture.
void Look(QWidget &widget, const char *name)
{
    widget.show();
    QTest::qWait(50);
    widget.grab().save(LookFolder() + QString::fromLatin1(name) + QStringLiteral(".png"));
}

} // namespace

TEST_F(DialogsTest, LookAtTheCommentDialogsAndLists)
{
    Record->Editable()->AddComment(QStringLiteral("Dr Ann Other"), QStringLiteral("Holiday in Spain"),
                                   At(1, 0), At(3, 0), true);
    // The CR LF gives a comment of two lines, so the pictures show how a longer text looks beside
    // one of a single line.
    Record->Editable()->AddComment(QStringLiteral("Dr Ann Other"), QStringLiteral("Cold\r\nStayed home"),
                                   At(4, 0), At(5, 0), false);
    Record->Editable()->AddOpinion(QStringLiteral("Prof Keldra"), QStringLiteral("Clear work effect"),
                                   esProbable, At(6, 9));
    {
        const auto dialog = TJarnForm::CreateForm<TfenterTelvoComment>();
        dialog->setUserName(QStringLiteral("Dr Ann Other"));
        // Day 0 of the test record is 4 March 2024, so At(0, 6) to At(2, 6) runs from the 4th to
        // the 6th, as the text beside it says.
        dialog->SuggestedDates()->Add(At(0, 6), At(2, 6),
                                      QStringLiteral("Selected Days  (4th to the 6th of March)"));
        dialog->SuggestedDates()->Add(At(0, 6), At(6, 23),
                                      QStringLiteral("Whole Record (4th to the 10th of March 2024)"));
        dialog->setComments(QStringLiteral("Off sick"));
        Look(*dialog, "comment-dialog");
    }
    {
        const auto dialog = TJarnForm::CreateForm<TfEnterOpinion>();
        dialog->setTitles(QStringLiteral("Add Opinion"), QStringLiteral("Opinion:"),
                          QStringLiteral("Prof Keldra"));
        dialog->setVerdict(esProbable);
        Look(*dialog, "opinion-dialog");
    }
    {
        const auto dialog = TJarnForm::CreateForm<Tfcheckalloutliers>();
        Look(*dialog, "outliers-dialog");
    }
    TfViewComments comments;
    // The window gets a plain pointer to the fixture's record. Both windows are locals of the
    // test, so they are gone before the fixture is.
    comments.SetSerialSpirometryRecord(Record.get());
    Look(comments, "comments-window");
    // The list may still be filling at the first picture. After another 100 ms the second one
    // replaces it under the same name.
    QTest::qWait(100);
    Look(comments, "comments-window");
    TfViewOpinions opinions;
    opinions.SetSerialSpirometryRecord(Record.get());
    Look(opinions, "opinions-window");
    QTest::qWait(100);
    Look(opinions, "opinions-window");
    SUCCEED();
}
