// What the stand-in refuses from a client that does not play by the protocol: documents nested too
// deeply and messages without a client identity of their own.

#include "recordserver/standinclient.h"

using TStandInLimits = TStandInTest;

namespace {

// The record with elements nested the number of levels deep below its record element.
QByteArray NestedTxf(int levels)
{
    QByteArray txf = SampleTxf();
    const QByteArray nest = QByteArray("<x>").repeated(levels) + QByteArray("</x>").repeated(levels);
    txf.replace("</serialspirometryrecord>", nest + "</serialspirometryrecord>");
    return txf;
}

QByteArray NestedPatientData(int levels)
{
    return "<anonymousdetails><version>3</version><patients><patient>" + QByteArray("<x>").repeated(levels) +
           QByteArray("</x>").repeated(levels) + "</patient></patients></anonymousdetails>";
}

// A binary request of the client for the operation with one parameter: an array of that many nils,
// written byte by byte (the codec would take as long to write them as the server to read them).
QByteArray BinaryOfNils(const QUuid &client, const QString &operation, const QByteArray &parameter,
                        uint32_t nils)
{
    QByteArray body = TROBinMessage().Encode(RORequest(client, QStringLiteral("servicetelvo"), operation));
    body.chop(4);
    return body + U32(1) + U32(parameter.size()) + parameter + '\7' + U32(8) + "integers" + U32(nils) +
           QByteArray(nils, '\0');
}

// A SOAP request of the client for the operation with one parameter holding that many empty elements.
QByteArray SOAPOfEmpties(const QUuid &client, const QString &operation, const QByteArray &parameter,
                         int empties)
{
    QByteArray body = TROSOAPMessage().Encode(RORequest(client, QStringLiteral("servicetelvo"), operation));
    const QByteArray end = "</" + operation.toLatin1() + ">";
    return body.replace(end, "<" + parameter + ">" + QByteArray("<integer/>").repeated(empties) + "</" +
                                 parameter + ">" + end);
}

const QString TooDeep = QStringLiteral("Invalid XML: its elements are nested more than 256 levels deep");

} // namespace

TEST_F(TStandInLimits, ADocumentNestedTooDeeplyIsAFaultAndTheServerGoesOn)
{
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "SOAP");
        auto client = LoggedOn(QStringLiteral("deep%1@example.org").arg(binary), binary);
        // Deep, but within the limit: stored.
        EXPECT_TRUE(client->Save(NestedTxf(200)));
        for (const int levels : {300, 100000}) {
            SCOPED_TRACE(levels);
            EXPECT_EQ(Raised([&] { client->Save(NestedTxf(levels)); }),
                      QStringLiteral("EROServerException(EROReadError): The record cannot be read: ") +
                          TooDeep);
            std::unique_ptr<ttelvosays> says;
            int32_t patientId = 0;
            EXPECT_EQ(
                Raised([&] {
                    client->Telvo->setPatientDataUnEncrypted(-1, NestedPatientData(levels), says, patientId);
                }),
                QStringLiteral("EROServerException(EROReadError): The patient's audit details cannot be "
                               "read: ") +
                    TooDeep);
        }
        std::unique_ptr<ttelvoopenfiles> records;
        std::unique_ptr<ttelvosays> says;
        ASSERT_TRUE(client->Telvo->searchbycurrentuser(records, says));
        EXPECT_EQ(TStandInClient::Ids(records.get()).size(), 1);
    }
}

// Sessions are keyed on the client identity: one that is null, missing or not a UUID would be one
// session shared by every client that leaves its own out.
TEST_F(TStandInLimits, AMessageWithoutAClientIdentityOfItsOwnIsRefused)
{
    const QString refused = QStringLiteral("EROServerException(EROReadError): The message names no client "
                                           "identity: every message must carry its client's own UUID, and "
                                           "not the null one.");
    for (const bool binary : {false, true}) {
        TStandInClient anonymous(Server, binary);
        anonymous.Message->setClientID(QUuid());
        EXPECT_EQ(Raised([&] { anonymous.LogOn(QStringLiteral("null@example.org"), QStringLiteral("pw")); }),
                  refused)
            << binary;
        EXPECT_EQ(Raised([&] { anonymous.Login->responding(); }), refused) << binary;
    }

    // The identity in the SOAP header: left out, empty, not a UUID, or the null one.
    auto client = LoggedOn(QStringLiteral("own@example.org"));
    ASSERT_TRUE(client->Save(SampleTxf()));
    const QUuid own = client->Message->ClientID();
    const QByteArray request = TROSOAPMessage().Encode(
        RORequest(own, QStringLiteral("servicetelvo"), QStringLiteral("searchbycurrentuser")));
    const QByteArray element = "<ClientID>" + own.toString(QUuid::WithBraces).toLatin1() + "</ClientID>";
    ASSERT_TRUE(request.contains(element));
    for (const QByteArray &replacement :
         {QByteArray(), QByteArray("<ClientID></ClientID>"),
          QByteArray("<ClientID>own@example.org</ClientID>"),
          QByteArray("<ClientID>{00000000-0000-0000-0000-000000000000}</ClientID>")}) {
        SCOPED_TRACE(replacement.toStdString());
        const TROHttpAnswer answer =
            Post(Server.SOAPAddress(), QByteArray(request).replace(element, replacement), false);
        EXPECT_EQ(answer.Status, 500);
        EXPECT_TRUE(answer.Body.contains("<errorclass xmlns=\"telvo\">EROReadError</errorclass>"))
            << answer.Body.toStdString();
        EXPECT_FALSE(answer.Body.contains("ttelvoopenfile"));
    }
    // The client's own identity still finds its record.
    EXPECT_TRUE(Post(Server.SOAPAddress(), request, false).Body.contains("ttelvoopenfile"));
}

// Four MiB of empty values cost the server a minute and hundreds of megabytes to read: a parameter the
// operation does not have is refused before its values are read, and no message holds more than
// 100000 values. The messages come from a logged-on client (a stranger's are refused from their header),
// in calls that may be that large.
TEST_F(TStandInLimits, AMessageOfCountlessEmptyValuesIsRefusedAtOnce)
{
    auto client = LoggedOn(QStringLiteral("ids@example.org"));
    const QUuid id = client->Message->ClientID();
    const QString audit = QStringLiteral("getAuditData");
    const QString save = QStringLiteral("SaveSerialSpirometryRecordUnEncrypted");
    struct Row
    {
        const char *name;
        bool binary;
        QByteArray body;
        const char *fault;
    };
    const Row rows[] = {
        {"binary, unknown parameter", true, BinaryOfNils(id, save, "junk", 4 << 20),
         "The operation \"SaveSerialSpirometryRecordUnEncrypted\" has no parameter \"junk\""},
        {"binary, known parameter", true, BinaryOfNils(id, audit, "internetrecordids", 4 << 20),
         "it holds more than 100000 values"},
        {"SOAP, unknown parameter", false, SOAPOfEmpties(id, save, "junk", 50000),
         "The operation \"SaveSerialSpirometryRecordUnEncrypted\" has no parameter \"junk\""},
        {"SOAP, known parameter", false, SOAPOfEmpties(id, audit, "internetrecordids", 400000),
         "it holds more than 100000 values"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const double before = Server.CpuSeconds();
        const TROHttpAnswer answer =
            Post(row.binary ? Server.BinaryAddress() : Server.SOAPAddress(), row.body, row.binary);
        // The server's own processor time, which a busy machine hardly changes: about a second in a
        // sanitized build, far below the minute that reading every value took.
        EXPECT_LT(Server.CpuSeconds() - before, 5.0) << "processor seconds";
        EXPECT_EQ(answer.Status, 500);
        EXPECT_TRUE(answer.Body.contains(row.fault)) << answer.Body.left(2000).toStdString();
        EXPECT_TRUE(answer.Body.contains("EROReadError"));
    }
    // A real request of many ids still goes.
    integers ids;
    for (int id = 0; id < 20000; ++id)
        ids.Add(id);
    std::unique_ptr<ttelvosays> says;
    Binary data;
    EXPECT_TRUE(client->Telvo->getAuditData(&ids, &ids, says, data));
}
