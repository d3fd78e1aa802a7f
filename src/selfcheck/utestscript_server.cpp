// The record-server tests of the script runner: one server call per line, its success compared with the
// success the line expects. The ids the calls name are those of the test server.

#include "selfcheck/utestscript.h"

#include "foundation/uiusermessageprocessor.h"
#include "foundation/uoptions.h"
#include "protocol/uanonymousdetailsobjects.h"
#include "record/uobjects_record.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservercallasync.h"
#include "server/utelvoservermessages.h"
#include "server/utelvoservermessages_audit.h"
#include "server/utelvoservermessages_backups.h"
#include "server/utelvoservermessages_records.h"
#include "server/utelvoservermessages_search.h"
#include "server/utelvoserverservicelocator.h"

#include <pugixml.hpp>

#include <functional>
#include <utility>

namespace {

// Turns the names on a script line into a message format, a channel, a call and a proxy, runs them
// together and reports whether the outcome was the expected one. The records, patient details and
// audit data the calls work on are fields of the runner and last from line to line, so a save line
// works on what an earlier open line left and the XML tests search the audit document requested
// here. The order of the script lines therefore matters. A name or truth value that is not
// recognised raises an exception instead of counting as a failed test.
const QChar QuoteMark = QLatin1Char('"');

// Must be spelled exactly like the entry in CreateServerCall, or TestServerCall no longer holds
// back a save without an opened record.
const QString SaveRecordCall = QStringLiteral("TCallSaveSpirometryRecord");

// The character codes of the test pass phrase.
constexpr int TestPassPhraseCodes[] = {84, 101, 108, 118, 111, 84, 101, 115, 116, 115, 49};

// "True" or "False" in any letter case, or a number: 0 is false, any other true.
bool TextToBoolean(const QString &text)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // A number in words such as "0.0" is false and "2" or "-1" is true; "yes" or an empty text is
    // not a number and raises the error.
    bool number = false;
    const double value = text.toDouble(&number);
    if (!number)
        throw EConvertError(QLatin1Char('\'') + text + QStringLiteral("' is not a valid boolean value"));
    return value != 0;
}

// The list calls need a receiver for the records. The test looks only at the success of the call,
// so what was listed is not compared.
std::shared_ptr<ITransferTTelvoOpenFiles> DiscardRecords()
{
    return std::make_shared<TTransferTTelvoOpenFilesDoNothing>();
}

} // namespace

// Asked for only when a save call is being made, so scripts without one run even if no options are
// registered. Throwing here keeps a null pointer from being followed.
QString OptionsPersonalDetailsFile()
{
    const TProgramOptions *options = RegisteredProgramOptions();
    if (!options)
        throw Exception(
            QStringLiteral("The program options are not loaded: the patient-details file is unknown"));
    return options->InternetPersonalDetailsFilename();
}

// Puts the phrase together from its codes, in order. The backup and the restore call both take it
// from here, so the two use the same phrase.
QString TestPassPhrase()
{
    QString phrase;
    for (const int code : TestPassPhraseCodes)
        phrase += QChar(code);
    return phrase;
}

// Creates every container up front, because the makers in CreateServerCall dereference them
// without a null test, whatever lines came before.
TRunTestScript::TRunTestScript()
    : FSpirometryRecord(std::make_unique<TSpirometryRecordContainer>()),
      FPatientsLastSpirometryRecord(std::make_unique<TSpirometryRecordContainer>()),
      FAuditRecord(std::make_unique<TAnonymousPatientDetailsContainer>()),
      FPersonalDetails(std::make_unique<TInternetPersonalDetailsForTesting>()),
      FPersonalDetailsList(std::make_unique<TInternetPersonalDetailsList>()),
      FPersonalDetailsXMLToBackup(std::make_unique<pugi::xml_document>()),
      FAuditDataXML(std::make_unique<pugi::xml_document>()), FTestXML(std::make_unique<pugi::xml_document>())
{
    // The tests' details stand for entries read from the patient-details file.
    FPersonalDetails->setPatientHashCheck(true);
    FPersonalDetails->setRecordHashCheck(true);
    FPersonalDetails->setPatientNodeAvailable(true);
    FPersonalDetails->setRecordNodeAvailable(true);
}

// Defined in this file, where the classes held by the unique pointers are complete, as their
// deletion requires.
TRunTestScript::~TRunTestScript() = default;

// Takes four quoted arguments in the order proxy, message format, server call, expected success.
// All are read before anything is created, so a bad truth value raises its exception before a call
// is made.
bool TRunTestScript::TestServerCallCommand(const QString &line)
{
    const QString serviceproxy = GetQuotedArgument(line, 1);
    const QString messageformat = GetQuotedArgument(line, 2);
    const QString servercall = GetQuotedArgument(line, 3);
    const bool expectedsuccess = TextToBoolean(GetQuotedArgument(line, 4));
    return TestServerCall(serviceproxy, messageformat, servercall, expectedsuccess);
}

bool TRunTestScript::TestServerCall(const QString &serviceproxy, const QString &messageformat,
                                    const QString &servercall, bool expectedsuccess)
{
    // Ends as passed before the other arguments are looked at: no login is tried, and the expected
    // success plays no part.
    if (servercall == QLatin1String("TCallLogin")) {
        Send(QStringLiteral("The test script does not log in automatically in released versions of Telvo for "
                            "security reasons. Make sure you are logged in before running the script."));
        return true;
    }
    // Format and channel are both chosen by the same name, so they belong together.
    const auto format = TTelvoServerServiceLocator::factoryCreateMessageFormat(messageformat);
    const auto channel = TTelvoServerServiceLocator::factoryCreateMessageChannel(messageformat);
    // Made before the record test below. That is harmless to the test because the maker of the
    // save call leaves FSpirometryRecord as it was.
    auto call = CreateServerCall(servercall);
    auto proxy = CreateServiceProxy(serviceproxy);
    bool result = false;
    // An empty record would be stored on the server as a new record with a patient-details entry.
    if (servercall == SaveRecordCall && FSpirometryRecord->InternetRecordID() < 0) {
        // The result stays false here, so the line fails even if it expects the call to fail.
        Send(QStringLiteral("No record has been opened by an earlier line."));
    } else {
        TTelvoServerAsyncCall runner(*FResults, format, channel, std::move(call), std::move(proxy));
        runner.callMessage(nullptr);
        // A failed call can be a passed test: with "False" expected, a call without success gives
        // true and one with success gives false.
        result = runner.WasCallSuccessfull() == expectedsuccess;
    }
    Send(result ? QStringLiteral("Test successful") : QStringLiteral("Test failed"));
    return result;
}

std::shared_ptr<ITelvoServerProcessMessage> TRunTestScript::CreateServerCall(const QString &servercall)
{
    using TMaker = std::function<std::shared_ptr<ITelvoServerProcessMessage>()>;
    // The makers are only stored here; the one whose name matches is run. This matters because
    // several of them replace or fill fields, which must not happen for the other calls.
    const std::pair<const char *, TMaker> makers[] = {
        {"TCallCheckServerOnline", [] { return std::make_shared<TCallCheckServerOnline>(); }},
        {"TCallListPersonalDetailsBackups",
         [] { return std::make_shared<TCallListPersonalDetailsBackups>(); }},
        {"TListRecordsByCurrentUser",
         [] { return std::make_shared<TCallListRecordsByCurrentUser>(DiscardRecords()); }},
        {"TListRecordsByUser",
         [] { return std::make_shared<TCallListRecordsByUser>(DiscardRecords(), 2121); }},
        {"TListRecordsByPositiveGoldStandard",
         [] { return std::make_shared<TCallListRecordsByPositiveGoldStandard>(DiscardRecords()); }},
        {"TListRecordsByNegativeGoldStandard",
         [] { return std::make_shared<TCallListRecordsByNegativeGoldStandard>(DiscardRecords(), 14); }},
        {"TListRecordsByAgent",
         [] {
             return std::make_shared<TCallListRecordsByAgent>(DiscardRecords(),
                                                              QStringLiteral("isocyanates"));
         }},
        {"TCallRestorePersonalDetails",
         [] { return std::make_shared<TCallRestorePersonalDetails>(19, TestPassPhrase()); }},
        {"TCallBackupPersonalDetails",
         [this] {
             // The list is written out when the line runs, so the document reflects what
             // FPersonalDetailsList holds at that moment.
             FPersonalDetailsList->writeToBlankXMLRoot(*FPersonalDetailsXMLToBackup);
             return std::make_shared<TCallBackupPersonalDetails>(
                 QStringLiteral("Backup produced by test script"), *FPersonalDetailsXMLToBackup,
                 TestPassPhrase());
         }},
        {"TCallOpenSpirometryRecord",
         [this] {
             // A fresh container each time: a record is never read over another one.
             FSpirometryRecord = std::make_unique<TSpirometryRecordContainer>();
             // Set before the call is made, since the call is given these details to tell which
             // record to open.
             FPersonalDetails->InternetRecordId = 498;
             return std::make_shared<TCallOpenSpirometryRecord>(*FPersonalDetails, *FSpirometryRecord);
         }},
        {"TCallOpenPatientsLatestSpirometryRecord",
         [this] {
             // Kept apart from FSpirometryRecord, so opening this record does not replace the one
             // a later save line sends.
             FPatientsLastSpirometryRecord = std::make_unique<TSpirometryRecordContainer>();
             return std::make_shared<TCallOpenPatientsLatestSpirometryRecord>(318,
                                                                              *FPatientsLastSpirometryRecord);
         }},
        {"TCallSaveSpirometryRecord",
         [this] {
             // Uses the container as the last open line left it. A fresh one here would lose that
             // record and fail the id test in TestServerCall.
             return std::make_shared<TCallSaveSpirometryRecord>(*FSpirometryRecord,
                                                                OptionsPersonalDetailsFile());
         }},
        {"TCallOpenPatientAnonymousDetails",
         [this] {
             FPersonalDetails->InternetPatientId = 318;
             // The save call below is given the same FAuditRecord and FPersonalDetails, so a
             // script opens the details first and then saves them.
             return std::make_shared<TCallOpenPatientAnonymousDetails>(*FAuditRecord, *FPersonalDetails,
                                                                       FPersonalDetailsList.get());
         }},
        {"TCallSavePatientAnonymousDetails",
         [this] {
             return std::make_shared<TCallSavePatientAnonymousDetails>(*FAuditRecord, *FPersonalDetails,
                                                                       OptionsPersonalDetailsFile());
         }},
        {"TCallGetAuditDetails",
         [this] {
             // Filled afresh: a second line asks about the same ids, each once.
             FInternetRecordIDs = {1320, 1321, 1322, 1323, 1324, 1325};
             FInternetPatientIDs = {906, 907, 908, 909};
             // FAuditDataXML is the document TestAuditFigure searches, so this call has to come
             // before the XML test that compares it.
             return std::make_shared<TCallGetAuditDetails>(FInternetRecordIDs, FInternetPatientIDs,
                                                           *FAuditDataXML);
         }},
    };
    // Names are matched exactly, letter case included; a name that matches none falls through to
    // the exception.
    for (const auto &[name, make] : makers)
        if (servercall == QLatin1String(name))
            return make();
    throw Exception(QuoteMark + servercall + QuoteMark + QStringLiteral(" is not a valid value for the ") +
                    QStringLiteral("servercall."));
}

// Accepts two exact names and throws for any other, so a misspelled proxy is never replaced by a
// default one.
std::shared_ptr<ITelvoServerCreateProxy> TRunTestScript::CreateServiceProxy(const QString &serviceproxy)
{
    if (serviceproxy == QLatin1String("TServiceAuthenticationProxy"))
        return std::make_shared<TServiceAuthenticationProxy>();
    if (serviceproxy == QLatin1String("TServiceTelvoProxy"))
        return std::make_shared<TServiceTelvoProxy>();
    throw Exception(QuoteMark + serviceproxy + QuoteMark + QStringLiteral(" is not a valid value for the ") +
                    QStringLiteral("serviceproxy, use TServiceTelvoProxy or TServiceAuthenticationProxy"));
}
