#pragma once
// The last resort for an exception that nothing handled: the action dispatcher of the main window and
// the application's event delivery catch whatever leaves a handler and hand it here. It writes a crash
// report beside the user's data and tells the user, and the program goes on.

#include <QString>

#include <functional>

// Call only inside a catch block: reads the exception being handled. where says what was running.
// Answers the report's file name (empty when it could not be written). Never raises.
QString HandleUnhandledException(const QString &where) noexcept;

// How the user is told: the windows register a message box, tests a recorder. Without one nothing
// shows beyond the report.
using TCrashNotice = std::function<void(const QString &text)>;
void RegisterCrashNotice(TCrashNotice notice);

// The folder of the crash reports: "Telvo/Crash Reports" in the user's application data.
QString CrashReportFolder();
