// The XML tests of the script runner: a document the server sent earlier in the run against an expected
// XML file. One exists: the centre's audit data, each expected figure found by its title.

#include "selfcheck/utestscript.h"

#include "foundation/uiusermessageprocessor.h"
#include "record/xmlvalues.h"
#include "selfcheck/utestscript_compare.h"

#include <QFile>

#include <pugixml.hpp>

#include <optional>

namespace {

// Loads an expected XML file and looks up each of its figures in the audit document received
// earlier in the run. A command passes from the file search through the parser to the test its
// word names, and the outcome is sent to the results. Figures are paired by title and not by
// position, so the two documents may be ordered differently. The audit call must have run before,
// as the search has nothing to find otherwise.
QString Attribute(const pugi::xml_node &node, const char *name)
{
    // A missing attribute, or a null node, gives an empty text here and not an error.
    return QString::fromUtf8(node.attribute(name).as_string());
}

// The attribute as a 32-bit integer; nothing when it is missing or not one.
std::optional<int32_t> IntegerAttribute(const pugi::xml_node &node, const char *name)
{
    bool ok = false;
    // Empty text, "12.5" and numbers beyond 32 bits such as "3000000000" all leave ok false and so
    // give nothing.
    const int32_t value = Attribute(node, name).toInt(&ok);
    return ok ? std::optional<int32_t>(value) : std::nullopt;
}

// The first element "data" at any depth whose title is the one given.
pugi::xml_node FindData(const pugi::xml_document &document, const QString &title)
{
    // Converted once, outside the search; names and titles are then compared byte by byte, so
    // letter case and blanks count. Without a match the result is a null node, which tests as
    // false.
    const QByteArray utf8 = title.toUtf8();
    return document.find_node([&utf8](const pugi::xml_node &node) {
        return qstrcmp(node.name(), "data") == 0 && qstrcmp(node.attribute("title").as_string(), utf8) == 0;
    });
}

// Stops with an exception when "datas" is absent, since an empty node would just yield no figures
// and the category would go by unchecked.
pugi::xml_node Datas(const pugi::xml_node &category)
{
    const pugi::xml_node datas = category.child("datas");
    if (!datas)
        throw Exception(QStringLiteral("The expected category \"") + QString::fromUtf8(category.name()) +
                        QStringLiteral("\" has no \"datas\""));
    return datas;
}

} // namespace

bool TRunTestScript::TestXMLCommand(const QString &word, const QString &line)
{
    const QString name = GetQuotedFileName(line);
    const QString file = FindScriptFile(FRootPath, name);
    if (file.isEmpty()) {
        Send(QStringLiteral("Could not find file: ") + FRootPath + SlashedName(name) +
             QStringLiteral("for command: ") + line);
        return false;
    }
    try {
        QFile stream(file);
        if (!stream.open(QIODevice::ReadOnly))
            throw EInOutError(stream.errorString());
        XMLDocumentFromBytes(*FTestXML, stream.readAll());
    } catch (const Exception &e) {
        Send(QStringLiteral("Error opening: ") + name + QStringLiteral(", for command: ") + line +
             QStringLiteral(", error returned: ") + e.Message());
        return false;
    }
    // Outside the try block: an exception from Datas() goes on to the caller and is not reported
    // as an error in opening the file.
    const bool result = TestXML(word);
    Send(result ? QStringLiteral("Test successful") : QStringLiteral("Test failed"));
    return result;
}

bool TRunTestScript::TestXML(const QString &word)
{
    if (word == QLatin1String("TESTXMLTELVOAUDITCENTERREPORTDATA"))
        return TestAuditCenterReportData();
    Send(QStringLiteral("Error - unknown command"));
    Send(QStringLiteral(" Command found: ") + word);
    return false;
}

bool TRunTestScript::TestAuditCenterReportData()
{
    bool result = true;
    // Only elements count on both levels, so comments or text between them are passed over.
    for (const pugi::xml_node &category : FTestXML->document_element().children())
        if (category.type() == pugi::node_element)
            for (const pugi::xml_node &expected : Datas(category).children())
                if (expected.type() == pugi::node_element)
                    result = TestAuditFigure(expected) && result;
    return result;
}

// Compares the numerator and denominator of one expected figure. Expected 12 of 40 against 12 of
// 41 found agrees on the first and fails on the second, so the figure fails.
bool TRunTestScript::TestAuditFigure(const pugi::xml_node &expected)
{
    const QString title = Attribute(expected, "title");
    const pugi::xml_node found = FindData(*FAuditDataXML, title);
    bool result = true;
    if (!found) {
        Send(title + QStringLiteral(" not found in data returned from server"));
        // Does not return yet: the loop still reports expected values that are not integers. The
        // result can no longer become true.
        result = false;
    }
    TTestComparisons comparisons(*FResults);
    for (const char *part : {"numerator", "denominator"}) {
        const std::optional<int32_t> value = IntegerAttribute(expected, part);
        // A malformed expected file must never pass: a missing value is not taken as 0.
        if (!value) {
            Send(QStringLiteral("Expected ") + QLatin1String(part) + QStringLiteral(" for ") + title +
                 QStringLiteral(" is not an integer: \"") + Attribute(expected, part) + QLatin1Char('"'));
            result = false;
            continue;
        }
        const QString prefix =
            QStringLiteral("Incorrect ") + QLatin1String(part) + QStringLiteral(" for ") + title;
        // A found value that is absent or not an integer is compared as 0, so an expected 12 is
        // reported as a mismatch.
        result =
            comparisons.CheckInteger(prefix, IntegerAttribute(found, part).value_or(0), *value) && result;
    }
    return result;
}
