/*
 * Throws an exception with the data folder pointed at a temporary directory, lets the crash
 * handler deal with it, and compares the report file on disk with the text the registered callback
 * was given.
 */
#include "shell/crashhandler.h"

#include "foundation/sysutils.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CrashHandler, WritesAReportAndTellsTheUserWhatWasRunning)
{
    QTemporaryDir home;
    // An unset variable and an empty one read back alike, so whether it was set is remembered
    // apart from its value.
    const bool hadHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QStringList told;
    RegisterCrashNotice([&](const QString &text) { told << text; });
    QString report;
    try {
        throw ERangeError(QStringLiteral("List index out of bounds (7)"));
    } catch (...) {
        // The exception is not passed as an argument, so the call has to stand inside the catch
        // block, where it is still the current one.
        report = HandleUnhandledException(QStringLiteral("the action \"Close\""));
    }
    // The callback holds a reference to told, and an ASSERT below returns early, so callback and
    // environment are put back before the first check.
    RegisterCrashNotice({});
    if (hadHome)
        qputenv("XDG_DATA_HOME", oldHome);
    else
        qunsetenv("XDG_DATA_HOME");

    ASSERT_FALSE(report.isEmpty());
    EXPECT_TRUE(report.startsWith(home.path() + "/Telvo/Crash Reports/crash-"));
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("While: the action \"Close\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("ERangeError: List index out of bounds (7)")) << text.toStdString();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("ERangeError: List index out of bounds (7)"));
    EXPECT_TRUE(told[0].contains(report));
}
