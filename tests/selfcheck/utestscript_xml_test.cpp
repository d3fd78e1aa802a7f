/*
 * Runs scripts that compare the server's audit data with an expected XML file the test has just
 * written, and checks both the script's result and its exact messages. In the first test one
 * script line fetches the data and the next compares it, so their order matters: the comparison
 * works on what the earlier line brought back. The second test makes no server call and shows what
 * the comparison reports with no data, and how unusable files or command words end a line while
 * the script goes on.
 */
#include "serverscriptfolder.h"

namespace {

// Only the numerators vary; the denominators stay at 6 and 4, so Expected("6", "2") asks for 6 of
// 6 records and 2 of 4 patients. They are passed as text so that a value which is no number can be
// written too.
QByteArray Expected(const char *records, const char *patients)
{
    return QByteArray("<auditdata><category name=\"Record Details\"><datas>"
                      "<data title=\"Records\" numerator=\"") +
           records + "\" denominator=\"6\"/><data title=\"Patients with audit details\" numerator=\"" +
           patients + "\" denominator=\"4\"/></datas></category></auditdata>";
}

// Both lines end in CR LF, so they can be joined into one script.
const QByteArray GetAudit =
    "TESTTELVOSERVERCALL \"TServiceTelvoProxy\" \"SOAP\" \"TCallGetAuditDetails\" \"True\"\r\n";
const QByteArray TestAudit = "TESTXMLTELVOAUDITCENTERREPORTDATA \"expected.xml\"\r\n";

} // namespace

// The audit data the server sent against expected files written from the seed.
TEST_F(TServerScriptTest, AuditDataAgainstExpectedFile)
{
    Write(QStringLiteral("expected.xml"), Expected("6", "2"));
    EXPECT_TRUE(Run(GetAudit + TestAudit)) << Sink.Messages.join('|').toStdString();
    EXPECT_EQ(Sink.Messages, QStringList({"Test successful", "Test successful"}));

    // Only the records numerator is off, 7 against the 6 received, so a single difference is told.
    // The fetch before it still passes, which is why "Test successful" comes first.
    Write(QStringLiteral("expected.xml"), Expected("7", "2"));
    EXPECT_FALSE(Run(GetAudit + TestAudit));
    EXPECT_EQ(Sink.Messages,
              QStringList({"Test successful",
                           "Incorrect numerator for RecordsValue found 6, correct value 7.", "Test failed"}));

    // A malformed expected value never passes, whatever the server sent.
    Write(QStringLiteral("expected.xml"), Expected("6", "two"));
    EXPECT_FALSE(Run(GetAudit + TestAudit));
    EXPECT_EQ(Sink.Messages,
              QStringList({"Test successful",
                           "Expected numerator for Patients with audit details is not an integer: \"two\"",
                           "Test failed"}));
}

// Without a server: what the XML test says before any audit call and about files it cannot use.
TEST_F(TScriptFolderTest, XMLTestFindsNothingBeforeAnAuditCall)
{
    // The expected records numerator 0 equals the 0 that stands for missing data, so for the
    // records only the denominator is reported, while for the patients both 2 and 4 are.
    Write(QStringLiteral("expected.xml"), Expected("0", "2"));
    Write(QStringLiteral("notxml.xml"), "this is not XML");
    // Well-formed, so it opens, unlike notxml.xml, and the error comes only when the category's
    // "datas" is looked for.
    Write(QStringLiteral("nodatas.xml"), "<auditdata><category name=\"x\"/></auditdata>");
    const QString root = Dir.path() + QLatin1Char('/');
    struct Case
    {
        QByteArray script;
        QStringList messages;
    };
    // The two TESTXMLOTHER cases fix the order of checks: a missing file is told before an unknown
    // command word.
    const Case cases[] = {
        {TestAudit,
         {"Records not found in data returned from server",
          "Incorrect denominator for RecordsValue found 0, correct value 6.",
          "Patients with audit details not found in data returned from server",
          "Incorrect numerator for Patients with audit detailsValue found 0, correct value 2.",
          "Incorrect denominator for Patients with audit detailsValue found 0, correct value 4.",
          "Test failed"}},
        {"testxmlother \"expected.xml\"",
         {"Error - unknown command", " Command found: TESTXMLOTHER", "Test failed"}},
        {"TESTXMLOTHER \"missing.xml\"",
         {"Could not find file: " + root + "missing.xmlfor command: TESTXMLOTHER \"missing.xml\""}},
        {"TESTXMLTELVOAUDITCENTERREPORTDATA \"notxml.xml\"",
         {"Error opening: notxml.xml, for command: TESTXMLTELVOAUDITCENTERREPORTDATA \"notxml.xml\", error "
          "returned: <error>"}},
        {"TESTXMLTELVOAUDITCENTERREPORTDATA \"nodatas.xml\"",
         {"Error performing test \"TESTXMLTELVOAUDITCENTERREPORTDATA \"nodatas.xml\"\": The expected "
          "category "
          "\"category\" has no \"datas\""}},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(Run(c.script + "\r\nECHO next")) << c.script.toStdString();
        QStringList messages = Sink.Messages;
        // "error returned: " is 16 characters long, so the cut keeps it and replaces only the
        // parser's own wording.
        for (QString &m : messages)
            if (m.contains(QStringLiteral("error returned: ")))
                m = m.left(m.indexOf(QStringLiteral("error returned: ")) + 16) + QStringLiteral("<error>");
        EXPECT_EQ(messages, c.messages + QStringList{QStringLiteral("next")}) << c.script.toStdString();
    }
}
