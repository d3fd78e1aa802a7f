#include "integration/ui/ufmwd.h"

#include "foundation/fileio.h"
#include "foundation/uregistry.h"
#include "record/uobjects_record.h"

#include "support/eventdeadline.h"
#include "support/recordbuilder.h"
#include "support/scopedenvironment.h"
#include "support/settingsfolder.h"
#include "support_ui/windowtesting.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <signal.h>

namespace {

const char *TwoReadings =
    "<Readings>"
    "<Reading><pef>450</pef><fev1>3.1</fev1><dateandtime>04/03/2024 08:30</dateandtime></Reading>"
    "<Reading><pef>420</pef><dateandtime>03/03/2024 21:00:15</dateandtime></Reading>"
    "</Readings>";

// The download program is a shell script of the test's, named in the options; the reply folder is the
// test's own application-data folder.
class MiniWrightDigitalDialogTest : public TSettingsFolderTest
{
protected:
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        ASSERT_TRUE(Folder.isValid());
        DataHome.emplace("XDG_DATA_HOME", Folder.filePath("data").toLocal8Bit());
        Form.setPatient(&Record.Editable());
        // The tests' programs end at once, however busy the machine: only the time-out test times out.
        Form.Program().setTimeout(EventDeadlineMs);
        Form.show();
    }
    void TearDown() override
    {
        Form.setPatient(nullptr);
        DataHome.reset();
        TSettingsFolderTest::TearDown();
    }

    // A script whose body runs with the command word as $1 and the reply's path as $2.
    void Program(const QString &body)
    {
        const QString path = Folder.filePath("telvomwd test");
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SetProgram(path);
    }
    static void SetProgram(const QString &path)
    {
        TProgramInformation store;
        ASSERT_TRUE(store.SaveString("Options\\MiniWrightDigital", "DownloadProgram", path));
    }
    // Presses the button and waits for the program's end; answers whether the dialog was disabled while
    // the program ran.
    bool Press(QPushButton *button)
    {
        button->click();
        const bool disabled = Form.Program().Running() && !Form.isEnabled();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !Form.Program().Running(); }, EventDeadlineMs));
        QTest::qWait(20);
        return disabled;
    }
    QStringList Memo() const { return Form.mresults->toPlainText().split('\n', Qt::SkipEmptyParts); }
    QStringList Shown() const { return Boxes.Texts(); }
    QString Reply() const { return TMiniWrightDigitalProgram::ReplyFileName(); }

    QTemporaryDir Folder;
    std::optional<TScopedEnvironmentVariable> DataHome;
    TRecordBuilder Record;
    TScriptedMessageBoxes Boxes;
    Tfmwd Form;
};

} // namespace

// The program gets exactly its command word and the reply's path; its reply of two readings is imported,
// the dialog disabled while the program ran; the earliest reading is the answer.
TEST_F(MiniWrightDigitalDialogTest, DownloadImportsTheReply)
{
    Program(QStringLiteral("printf '%s|%s|%s' \"$#\" \"$1\" \"$2\" > \"$(dirname \"$0\")/args\"\n"
                           "printf '%s' '") +
            TwoReadings + "' > \"$2\"");
    Boxes.Answers = {QMessageBox::Ok};
    EXPECT_TRUE(Press(Form.Button1));
    QFile args(Folder.filePath("args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), "2|memorydownload|" + Reply());
    EXPECT_EQ(Reply(), GetAppDataFolder() + "/Telvo/mwd.xml");
    EXPECT_TRUE(Reply().startsWith(Folder.path()));
    EXPECT_TRUE(Form.isEnabled());
    EXPECT_EQ(Memo(), (QStringList{"Loaded Spirometry Reading: 1", "Loaded Spirometry Reading: 2"}));
    EXPECT_EQ(Shown(), QStringList{"2 records converted out of 2"});
    EXPECT_EQ(Record.View().Timeline()->Count(), 2);
    EXPECT_EQ(Form.EarliestDT(), At(-1, 21, 0, 15));
}

// What the reply says: an error; after "memoryerase" its message; the same message after
// "memorydownload" imports nothing; no reply at all; a reply left from before is deleted before the
// program starts, so it is never read.
TEST_F(MiniWrightDigitalDialogTest, RepliesOfTheProgram)
{
    const QString unreadable =
        "Cannot communiate with Mini Wright Digital: Unable to read file \"" + Reply() + "\"";
    const struct
    {
        const char *script;
        bool erase;
        QStringList shown;
    } cases[] = {
        {"echo '<Error>No meter found</Error>' > \"$2\"", false, {"No meter found"}},
        {"echo \"<Message>Memory cleared ($1)</Message>\" > \"$2\"", true, {"Memory cleared (memoryerase)"}},
        {"echo '<Error>Meter busy</Error>' > \"$2\"", true, {"Meter busy"}},
        {"echo '<Message>Memory cleared</Message>' > \"$2\"", false, {"0 records converted out of 0"}},
        {"exit 0", false, {unreadable}},
        {"exit 3", true, {unreadable}},
    };
    for (const auto &c : cases) {
        QDir().mkpath(QFileInfo(Reply()).path());
        QFile stale(Reply());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(TwoReadings);
        stale.close();
        Program(QString::fromUtf8(c.script));
        Boxes.Asked.clear();
        Boxes.Answers = {QMessageBox::Ok};
        Press(c.erase ? Form.Button2 : Form.Button1);
        EXPECT_EQ(Shown(), c.shown) << c.script;
        EXPECT_EQ(Record.View().Timeline()->Count(), 0) << c.script;
        EXPECT_EQ(Form.EarliestDT(), 0) << c.script;
    }
}

// A program that cannot be started, is not there or is not named: the message, and nothing runs.
TEST_F(MiniWrightDigitalDialogTest, AProgramThatCannotStart)
{
    QFile notExecutable(Folder.filePath("plain"));
    ASSERT_TRUE(notExecutable.open(QIODevice::WriteOnly));
    notExecutable.close();
    for (const QString &program : {Folder.filePath("missing"), Folder.filePath("plain"), QString()}) {
        SetProgram(program);
        Boxes.Asked.clear();
        Boxes.Answers = {QMessageBox::Ok};
        Form.Button1->click();
        EXPECT_FALSE(Form.Program().Running());
        EXPECT_TRUE(Form.isEnabled());
        EXPECT_EQ(Shown(),
                  QStringList{"Unable to launch program to communicate with the Mini Wright Digital."})
            << program.toStdString();
    }
}

// A program that does not end in time is stopped; its reply, even one written before, is not read, and
// closing the dialog is refused while it runs.
TEST_F(MiniWrightDigitalDialogTest, ASleepingProgramIsStoppedAndNothingRead)
{
    Program(QStringLiteral("printf '%s' '") + TwoReadings +
            "' > \"$2\"\necho $$ > \"$(dirname \"$0\")/pid\"\nexec sleep 30");
    Form.Program().setTimeout(300);
    Boxes.Answers = {QMessageBox::Ok};
    Form.Button1->click();
    ASSERT_TRUE(Form.Program().Running());
    EXPECT_FALSE(Form.isEnabled());
    // The script writes its reply and pid before the timeout may stop it, however busy the machine: the
    // timer cannot fire while no event loop runs.
    QFile pidFile(Folder.filePath("pid"));
    for (const QDeadlineTimer wait(20000); pidFile.size() == 0 && !wait.hasExpired();)
        QThread::msleep(10);
    ASSERT_GT(pidFile.size(), 0) << "the program never wrote its pid";
    Form.reject();
    EXPECT_TRUE(Form.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Form.Program().Running(); }, EventDeadlineMs));
    QTest::qWait(20);
    EXPECT_TRUE(Form.isEnabled());
    EXPECT_EQ(Shown(), QStringList{"Timeout when communicating with the Mini-Wright Digital"});
    EXPECT_EQ(Record.View().Timeline()->Count(), 0);
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt());
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(QTest::qWaitFor([pid] { return kill(pid, 0) != 0; }, EventDeadlineMs))
        << "the program still runs";
}
