/*
 * Keeps one saved and re-read record for the whole process and runs test scripts against it.
 * SetUpTestSuite fills the shared statics and must have run before the other members are used,
 * since they reach through those pointers unchecked. A test takes a layout for a word, turns it
 * into the bytes of an expected-value file, perhaps altered, and passes it to Check, which writes
 * the file and a one-line script and returns the messages of the run.
 */
#include "clinicscripts.h"

#include "selfcheck/utestscript.h"

#include <QFile>

std::unique_ptr<QTemporaryDir> TClinicScripts::Dir;
std::unique_ptr<TSpirometryRecordContainer> TClinicScripts::ReadBack;
std::unique_ptr<std::map<QString, TLayout>> TClinicScripts::Layouts;

const QStringList &CheckWords()
{
    static const QStringList words = {"MILLERCORRECT",
                                      "NUMBERPREFERENCE",
                                      "AVERAGEHOUR",
                                      "AVERAGEHOURAREAS",
                                      "AVERAGEHOURFROMWAKING",
                                      "AVERAGEHOURFROMWAKINGAREAS",
                                      "AVERAGEBYDAYOFPERIOD",
                                      "DIURNALVARIATION",
                                      "QUALITY",
                                      "TELVO2SCORE",
                                      "AVWORKREST",
                                      "WAKINGREADING",
                                      "INTERPRETATIONMESSAGE",
                                      "INTERPRETATION",
                                      "252",
                                      "WORKEXPOSURE",
                                      "DAYEXCLUDE",
                                      "EXTREMEREADINGS",
                                      "HOURLYERRORBARS",
                                      "HOURLYFROMWAKINGERRORBARS",
                                      "SLEEPINGLENGTHS",
                                      "WORKINGLENGTHS",
                                      "TIMEPOINT",
                                      "TIMEPOINTFROMWAKING",
                                      "TIMEPOINTV2",
                                      "TIMEPOINTV2FROMWAKING"};
    return words;
}

void TClinicScripts::SetUpTestSuite()
{
    // Layouts is set last, so it marks a finished set-up: later suites leave at once, while a
    // set-up that threw is begun again from a new folder.
    if (Layouts)
        return;
    Dir = std::make_unique<QTemporaryDir>();
    // Path goes through Dir, so the folder has to exist first.
    const QString file = Path(QStringLiteral("clinic.txf"));
    if (!ClinicRecord(file)->Saveable()->SaveToXMLNoOverwriteCheck())
        throw std::runtime_error("the clinic record could not be saved");
    ReadBack = std::make_unique<TSpirometryRecordContainer>();
    ReadBack->Editable()->setFilename(file);
    TRecordingSink sink;
    ReadBack->Editable()->ReadFromTXF(sink);
    Layouts = std::make_unique<std::map<QString, TLayout>>();
}

// Calculates on the first request for a word and keeps the result. The reference stays good when
// other words are added, because inserting into a std::map does not move its elements. An unknown
// word throws std::out_of_range from ExpectedLayout.
const TLayout &TClinicScripts::Layout(const QString &word)
{
    auto found = Layouts->find(word);
    if (found == Layouts->end())
        found = Layouts->emplace(word, ExpectedLayout(word, Record())).first;
    return found->second;
}

const TSpirometryRecordReadOnly &TClinicScripts::Record()
{
    return *ReadBack->Locked();
}

void TClinicScripts::Write(const QString &name, const QByteArray &content)
{
    QFile out(Path(name));
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
        throw std::runtime_error("a test file could not be written");
}

bool TClinicScripts::Run(const QByteArray &script)
{
    Write(QStringLiteral("script.tts"), script);
    // A new sink, so that Messages holds this run alone.
    Sink = TRecordingSink();
    Result = TRunTestScript().RunTestScript(Path(QStringLiteral("script.tts")), Sink);
    return Result;
}

// For "QUALITY" the script reads QUALITY "clinic.txf" "expected.txt". Both files lie beside the
// script and are named without a folder. The outcome of the run stays in Result.
QStringList TClinicScripts::Check(const QString &word, const QByteArray &expected)
{
    Write(QStringLiteral("expected.txt"), expected);
    Run(word.toLatin1() + " \"clinic.txf\" \"expected.txt\"\r\n");
    return Sink.Messages;
}
