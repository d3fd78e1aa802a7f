#include "integration/ui/ufasma1.h"

#include "record/uobjects_record.h"

#include "integration_ui/asma1pty.h"
#include "support/recordbuilder.h"
#include "support/scopedenvironment.h"
#include "support_ui/windowtesting.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ctime>

namespace {

constexpr int ExchangeMs = 20000;

// A meter on a pseudo-terminal that the dialog lists; skipped without socat.
class Asma1DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TSocatPair::Installed())
            GTEST_SKIP() << "socat is not installed: the Asma-1 tests over a pseudo-terminal are skipped";
        Pair = std::make_unique<TSocatPair>();
        ASSERT_TRUE(Pair->Running()) << "socat made no pseudo-terminal pair";
        Ports =
            std::make_unique<TScopedEnvironmentVariable>("TELVO_SERIAL_PORTS", Pair->Telvo().toLocal8Bit());
        Meter = std::make_unique<TScriptedAsma1>(Pair->Meter());
        ASSERT_TRUE(Meter->IsOpen());
        Meter->Answers = {{"CVRO", Asma1Reply("VCRO0000000")},
                          {"CVGT", Asma1Reply("VCGT240305143009")},
                          {"CVUT001000000000000", "\x06"},
                          {"CVCM", "\x06"},
                          {"CVST", "\x06"}};
        Record.Reading(At(1, 9, 0), 480);
    }

    // Shows the dialog through its entry with the pseudo-terminal chosen, presses the button, checks that
    // the dialog is busy, waits for the end, and keeps the memo.
    TDateTime Run(QPushButton *Tfasma1::*button)
    {
        WhenModal([this, button](QWidget *modal) {
            auto *dialog = qobject_cast<Tfasma1 *>(modal);
            ASSERT_NE(dialog, nullptr);
            const int port = dialog->cbcomport->findText(Pair->Telvo());
            ASSERT_GE(port, 0);
            dialog->cbcomport->setCurrentIndex(port);
            (dialog->*button)->click();
            for (const QPushButton *each : {dialog->bautodetect, dialog->bimport, dialog->bclearmemory})
                EXPECT_FALSE(each->isEnabled());
            dialog->reject();
            EXPECT_TRUE(dialog->isVisible()) << "closed while busy";
            const bool ended =
                WaitWhileRunning([dialog] { return dialog->bimport->isEnabled(); }, ExchangeMs);
            EXPECT_TRUE(ended) << "still busy";
            Memo = dialog->mresults->toPlainText().split(QLatin1Char('\n'));
            Listed = dialog->cbcomport->currentText();
            // A dialog still busy refuses to close; hiding it ends its modal loop all the same.
            if (ended)
                dialog->reject();
            else
                dialog->hide();
        });
        return ImportFromAsma1(Record.Editable());
    }

    std::unique_ptr<TSocatPair> Pair;
    std::unique_ptr<TScopedEnvironmentVariable> Ports;
    std::unique_ptr<TScriptedAsma1> Meter;
    TRecordBuilder Record;
    TScriptedMessageBoxes Boxes;
    QStringList Memo;
    // The port the list shows when the exchange has ended.
    QString Listed;
};

} // namespace

// Three memory records over the line from the later of two listed ports, the second record at the time of
// a reading the record holds: the bytes sent, the memo and the list naming the port spoken to, the other
// port left alone, the readings and the earliest date-time the entry answers.
TEST_F(Asma1DialogTest, ImportsThreeRecords)
{
    TSocatPair other;
    ASSERT_TRUE(other.Running());
    TScriptedAsma1 otherMeter(other.Meter());
    Ports.reset();
    Ports = std::make_unique<TScopedEnvironmentVariable>(
        "TELVO_SERIAL_PORTS", (other.Telvo() + QLatin1Char(':') + Pair->Telvo()).toLocal8Bit());
    Meter->Memory = {Asma1MemoryRecord("350", "420", "240305083000"),
                     Asma1MemoryRecord("360", "430", "240305090000"),
                     Asma1MemoryRecord("340", "410", "240304200000"), Asma1EndMark()};
    Boxes.Answers = {QMessageBox::Ok};
    const TDateTime earliest = Run(&Tfasma1::bimport);
    EXPECT_TRUE(WaitWhileRunning([this] { return Meter->Received.size() >= 7; }, ExchangeMs));
    EXPECT_EQ(Meter->Received, (QList<QByteArray>{"CVRO", "CVGT", "CVVM", "ACK", "ACK", "ACK", "ACK"}));
    EXPECT_TRUE(otherMeter.Received.isEmpty());
    EXPECT_EQ(Memo, (QStringList{"Using " + Pair->Telvo(), "Loaded Spirometry Reading: 1",
                                 "Reading 2 already exists at 05/03/2024 09:00:00, skipping this reading.",
                                 "Loaded Spirometry Reading: 3"}));
    EXPECT_EQ(Listed, Pair->Telvo());
    EXPECT_EQ(Boxes.Texts(), QStringList{"3 readings loaded from the Asma-1"});
    EXPECT_EQ(Record.View().Timeline()->Count(), 3);
    EXPECT_EQ(earliest, At(0, 20, 0));
}

// The meter's clock is set to the computer's UTC time, whatever the local time zone.
TEST_F(Asma1DialogTest, ClearingSetsTheClockToUTC)
{
    const TScopedEnvironmentVariable zone("TZ", "Asia/Kolkata");
    tzset();
    ASSERT_NE(QDateTime::currentDateTime().offsetFromUtc(), 0);
    QDateTime received;
    Meter->OnCommand = [&received](const QByteArray &command) {
        if (command.startsWith("CVST"))
            received = QDateTime::currentDateTimeUtc();
    };
    // The meter's clock has whole seconds: the time sent lies between the second the clearing began in
    // and the moment the meter had the command, however long the exchange took.
    QDateTime began = QDateTime::currentDateTimeUtc();
    began = began.addMSecs(-began.time().msec());
    Run(&Tfasma1::bclearmemory);
    tzset();
    ASSERT_EQ(Meter->Received.size(), 3);
    EXPECT_EQ(Meter->Received.at(0), "CVUT001000000000000");
    EXPECT_EQ(Meter->Received.at(1), "CVCM");
    const QDateTime meterClock = QDateTime::fromString(QString::fromLatin1(Meter->Received.at(2).mid(4)),
                                                       QStringLiteral("yyMMddhhmmss"));
    ASSERT_TRUE(meterClock.isValid()) << Meter->Received.at(2).toStdString();
    const QDateTime asUtc(meterClock.date().addYears(100), meterClock.time(), Qt::UTC);
    EXPECT_GE(asUtc, began) << Meter->Received.at(2).toStdString();
    EXPECT_LE(asUtc, received) << Meter->Received.at(2).toStdString();
    EXPECT_EQ(Memo,
              (QStringList{"Using " + Pair->Telvo(), "Sending current time to Asma-1", "Memory Cleared."}));
    EXPECT_TRUE(Boxes.Asked.isEmpty());
}

// A meter that vanishes during a download ends it with a message; the reading taken stays, the memo
// still names the port that was used while the list no longer offers it, and the dialog is usable again.
TEST_F(Asma1DialogTest, AMeterThatVanishesEndsTheDownload)
{
    Meter->Memory = {Asma1MemoryRecord("350", "420", "240305083000"),
                     Asma1MemoryRecord("360", "430", "240305120000")};
    Meter->OnCommand = [this](const QByteArray &command) {
        if (command == "ACK")
            Pair->Stop();
    };
    Boxes.Answers = {QMessageBox::Ok};
    const TDateTime earliest = Run(&Tfasma1::bimport);
    EXPECT_EQ(Boxes.Texts(),
              QStringList{Pair->Telvo() + " is no longer available, please try another port."});
    EXPECT_EQ(Memo.value(0), "Using " + Pair->Telvo());
    EXPECT_NE(Listed, Pair->Telvo());
    EXPECT_EQ(Record.View().Timeline()->Count(), 2);
    EXPECT_EQ(earliest, At(1, 8, 30));
}
