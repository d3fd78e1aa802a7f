#pragma once
// The test-script runner. A test script (".TTS") is a text file of one command per line: "REM"
// (a comment), "ECHO" (text for the results), the record-server tests, and the calculation checks,
// which name a record file and an expected-value file relative to the script's folder. The runner runs
// every line in order and reports each finding to the results sink; a failing line never stops it.

#include "foundation/sysutils.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

class IProcessUserMessage;
class ITelvoServerCreateProxy;
class ITelvoServerProcessMessage;
class TAnonymousPatientDetailsContainer;
class TInternetPersonalDetailsForTesting;
class TInternetPersonalDetailsList;
class TSpirometryRecordContainer;

// The command word of a line: the text before its first blank (a tab does not separate), in upper
// case. Leading blanks and tabs are passed over first.
QString GetCommand(const QString &line);
// The text after the first blank of the line (leading blanks and tabs passed over); a single blank
// when there is none.
QString GetEchoText(const QString &line);
// The n-th double-quoted argument (from 1): each one found has its two quotes blanked out of a working
// copy, so the next search starts after them. A missing quote raises ERangeError.
QString GetQuotedArgument(const QString &line, int n);
QString GetQuotedFileName(const QString &line);
void GetTwoQuotedFileNames(const QString &line, QString &first, QString &second);

// The script's text: a byte-order mark decides (UTF-8, UTF-16), else valid UTF-8, else the Windows
// ANSI code page. Lines end in CR LF, LF or CR.
QStringList ScriptLines(const QByteArray &bytes);

// A file name as a script gives it, "\" read as "/".
QString SlashedName(const QString &name);

// The file that a script names relative to its folder (which ends in "/"): "\" in the name is read as
// "/"; where the exact name is missing, each missing part of the path is matched without regard to
// letter case when exactly one entry of its folder matches. Empty when there is no such file.
QString FindScriptFile(const QString &rootPath, const QString &name);

// The patient-details file the options name, which the save calls write; raises when no options are
// loaded.
QString OptionsPersonalDetailsFile();

// The pass phrase of the test server's patient-details backups, made when asked so that it is not
// stored in the program as text.
QString TestPassPhrase();

// The runner owns what the record-server tests fill and read for its whole life, so state passes from
// one line to the next, also from one script to the next: a record opened by one line is the one a later
// line saves, and the audit data fetched by one line is what a later XML test checks.
class TRunTestScript : public TObject
{
public:
    TRunTestScript();
    ~TRunTestScript() override;
    TRunTestScript(const TRunTestScript &) = delete;
    TRunTestScript &operator=(const TRunTestScript &) = delete;

    // Runs the script and answers true only when every line succeeded. A runner may run several
    // scripts in turn.
    bool RunTestScript(const QString &filename, IProcessUserMessage &results);

private:
    bool RunLine(const QString &line);
    bool RunCommand(const QString &line);
    bool Dispatch(const QString &line);
    bool TestCalculationCommand(const QString &word, const QString &line);
    void Send(const QString &text);

    // The record-server tests; the calls run under the user's log-on, which the script never makes.
    bool TestServerCallCommand(const QString &line);
    bool TestServerCall(const QString &serviceproxy, const QString &messageformat, const QString &servercall,
                        bool expectedsuccess);
    // The call object of the name, exact case; raises for any other name.
    std::shared_ptr<ITelvoServerProcessMessage> CreateServerCall(const QString &servercall);
    static std::shared_ptr<ITelvoServerCreateProxy> CreateServiceProxy(const QString &serviceproxy);

    // The XML tests: the expected file against what the server sent earlier in the run.
    bool TestXMLCommand(const QString &word, const QString &line);
    bool TestXML(const QString &word);
    bool TestAuditCenterReportData();
    // One expected figure against the figure of that title in the audit data.
    bool TestAuditFigure(const pugi::xml_node &expected);

    IProcessUserMessage *FResults = nullptr;
    // The script's folder, ending in "/".
    QString FRootPath;

    std::unique_ptr<TSpirometryRecordContainer> FSpirometryRecord;
    std::unique_ptr<TSpirometryRecordContainer> FPatientsLastSpirometryRecord;
    std::unique_ptr<TAnonymousPatientDetailsContainer> FAuditRecord;
    std::unique_ptr<TInternetPersonalDetailsForTesting> FPersonalDetails;
    // Stays empty: the backup test sends it.
    std::unique_ptr<TInternetPersonalDetailsList> FPersonalDetailsList;
    QList<int32_t> FInternetPatientIDs;
    QList<int32_t> FInternetRecordIDs;
    std::unique_ptr<pugi::xml_document> FPersonalDetailsXMLToBackup;
    // Empty until the first audit-data call.
    std::unique_ptr<pugi::xml_document> FAuditDataXML;
    std::unique_ptr<pugi::xml_document> FTestXML;
};
