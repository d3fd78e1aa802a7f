#pragma once
// A temporary folder for the test-script tests: scripts, records and expected-value files are written
// into it and a script is run there with a sink that keeps every message.

#include "support/qtprinters.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"
#include "support/settingsfolder.h"

#include "selfcheck/utestscript.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Two weeks from Monday: on weekdays wake 06:00, work 08:00-16:00, readings at ten past every even
// hour from 06:10 to 22:10 (500, but 450 from 10:10 to 14:10), bed 23:00; at weekends wake 08:00 and
// readings of 520 at the same times.
inline std::unique_ptr<TSpirometryRecordContainer> TwoWeeksRecord(const QString &file, int days = 14,
                                                                  TelvoMeterType meter = omMiniWrightLinear)
{
    TRecordBuilder builder;
    builder.File(file).Meter(meter).Diary(days, [](TRecordBuilder &record, int day) {
        const bool work = day % 7 < 5;
        record.Event(oeWakeUp, At(day, work ? 6 : 8));
        if (work)
            record.StartWork(At(day, 8), 0);
        for (int h = 6; h <= 22; h += 2)
            record.Reading(At(day, h, 10), !work ? 520 : h >= 10 && h <= 14 ? 450 : 500);
        if (work)
            record.Event(oeEndWork, At(day, 16));
        record.Event(oeGoToBed, At(day, 23));
    });
    return builder.Build();
}

// The fifteen lines of "AVERAGEHOUR" for TwoWeeksRecord, worked out by hand: work and day shift start
// at 8 and end at 16; rest days have no work hours; slots 2 to 10 hold readings, the others none.
inline const char *TwoWeeksAverageHour()
{
    return "0 0 0\r\n"
           "0 0 0\r\n"
           "0 0 520 520 520 520 520 520 520 520 520 0\r\n"
           "8 8 8\r\n"
           "16 16 16\r\n"
           "0 0 500 500 450 450 450 500 500 500 500 0\r\n"
           "8 8 8\r\n"
           "16 16 16\r\n"
           "0 0 500 500 450 450 450 500 500 500 500 0\r\n"
           "0 0 0\r\n"
           "0 0 0\r\n"
           "0 0 0 0 0 0 0 0 0 0 0 0\r\n"
           "0 0 0\r\n"
           "0 0 0\r\n"
           "0 0 0 0 0 0 0 0 0 0 0 0\r\n";
}

// The settings folder is the test's own: the server tests load and save the program options.
class TScriptFolderTest : public TSettingsFolderTest
{
protected:
    QString Path(const QString &name) const { return Dir.path() + QLatin1Char('/') + name; }

    void Write(const QString &name, const QByteArray &content) const
    {
        QDir().mkpath(QFileInfo(Path(name)).path());
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    void WriteRecord(const QString &name, int days = 14) const
    {
        ASSERT_TRUE(TwoWeeksRecord(Path(name), days)->Saveable()->SaveToXMLNoOverwriteCheck());
    }

    // Runs the script text from "script.tts"; the messages are in Sink.
    bool Run(const QByteArray &script)
    {
        Write(QStringLiteral("script.tts"), script);
        Sink = TRecordingSink();
        return TRunTestScript().RunTestScript(Path(QStringLiteral("script.tts")), Sink);
    }

    QTemporaryDir Dir;
    TRecordingSink Sink;
};
