#include "selfcheck/ui/utestscript_run.h"

#include "foundation/ui/formcaching.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/umemo.h"
#include "support/qtprinters.h"
#include "support_gui/lookfolder.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The results window, when one is open.
TFrmMemo *ResultsWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *memo = qobject_cast<TFrmMemo *>(widget); memo && memo->isVisible())
            return memo;
    return nullptr;
}

class RunTestScriptActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMessageBoxFunction([this](const TMessageBoxRequest &request) {
            Boxes << request.Text;
            // The results are there already, not yet modal, while the box shows.
            const TFrmMemo *results = ResultsWindow();
            ShownAtBox = results && QApplication::activeModalWidget() == nullptr;
            LinesAtBox = results ? results->Lines() : QStringList();
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        SetMessageBoxFunction({});
        SetTestScriptChooser({});
    }

    QString Write(const QString &name, const QByteArray &content) const
    {
        QFile file(Dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    // Runs the action on the script; the modal results window is read, then closed.
    void RunOn(const QString &script)
    {
        SetTestScriptChooser([script](QWidget *) { return script; });
        Picture = QFileInfo(script).completeBaseName() + QStringLiteral(".png");
        Read();
        RunTestScriptAction(nullptr);
    }

    void Read()
    {
        QTimer::singleShot(5, [this] {
            auto *results = qobject_cast<TFrmMemo *>(QApplication::activeModalWidget());
            if (!results) { // not modal yet: look again
                Read();
                return;
            }
            Title = results->windowTitle();
            Lines = results->Lines();
            results->grab().save(LookFolder() + Picture);
            results->accept();
        });
    }

    QTemporaryDir Dir;
    QStringList Boxes;
    bool ShownAtBox = false;
    QStringList LinesAtBox;
    QString Picture;
    QString Title;
    QStringList Lines;
};

} // namespace

// Every finding is a line of the results, in order, with no prefix; a failed line says so in the box,
// shown over the results, which are then held open modally.
TEST_F(RunTestScriptActionTest, ShowsTheFindingsThenHoldsThemOpen)
{
    const QString missing = Dir.filePath(QStringLiteral("none.txf"));
    RunOn(
        Write(QStringLiteral("failing.tts"),
              "REM a failing check\r\nECHO first\r\nAVERAGEHOUR \"none.txf\" \"ah.txt\"\r\nECHO  last\r\n"));
    EXPECT_EQ(Title, QStringLiteral("Results of running test script"));
    const QStringList lines = {QStringLiteral("first"),
                               QStringLiteral("Could not find file: ") + missing +
                                   QStringLiteral(", for command: AVERAGEHOUR \"none.txf\" \"ah.txt\""),
                               QStringLiteral(" last")};
    EXPECT_EQ(Lines, lines);
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("One or more tests failed.")});
    EXPECT_TRUE(ShownAtBox);
    EXPECT_EQ(LinesAtBox, lines);
    EXPECT_EQ(ResultsWindow(), nullptr);

    // The window comes again from the cache, emptied.
    Boxes.clear();
    RunOn(Write(QStringLiteral("passing.tts"), "REM only echoes\r\necho all well\r\n"));
    EXPECT_EQ(Lines, QStringList{QStringLiteral("all well")});
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("Tests run successfully.")});
}

// A cancelled choice runs nothing and shows nothing; a script that cannot be read says so in the results.
TEST_F(RunTestScriptActionTest, CancelledOrUnreadable)
{
    SetTestScriptChooser([](QWidget *) { return QString(); });
    RunTestScriptAction(nullptr);
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(ResultsWindow(), nullptr);

    RunOn(Dir.filePath(QStringLiteral("gone.tts")));
    EXPECT_EQ(Lines, QStringList{QStringLiteral("Error loading required script.")});
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("One or more tests failed.")});
}
