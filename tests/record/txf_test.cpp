#include "txf.h"

#include "recordbuilder.h"
#include "tdfexceptions.h"
#include "xmlvalues.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Same element names, texts and children, in order.
bool SameTree(const pugi::xml_node &a, const pugi::xml_node &b)
{
    if (std::string_view(a.name()) != b.name() || std::string_view(a.child_value()) != b.child_value())
        return false;
    pugi::xml_node x = a.first_child(), y = b.first_child();
    for (; x && y; x = x.next_sibling(), y = y.next_sibling())
        if (!SameTree(x, y))
            return false;
    return !x && !y;
}

class TXFTest : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return Folder.filePath(name); }

    void WriteFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    std::unique_ptr<TSpirometryRecordContainer> Read(const QString &name)
    {
        auto record = std::make_unique<TSpirometryRecordContainer>();
        record->Editable()->setFilename(Path(name));
        record->Editable()->ReadFromTXF(&Sink);
        return record;
    }

    static QByteArray Document(const QByteArray &recordChildren)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><serialspirometryrecords><serialspirometryrecord>" +
               recordChildren + "</serialspirometryrecord></serialspirometryrecords>";
    }

    QTemporaryDir Folder;
    TRecordingSink Sink;
};

TEST_F(TXFTest, SavedRecordReadsBackEqualWithTheSameTree)
{
    auto record = TRecordBuilder()
                      .Patient(QStringLiteral("Zoë"), QStringLiteral("Łukasiewicz"), QStringLiteral("李-7"))
                      .Body(tsMale, 40, 1.75f)
                      .Predicted(ortPEF, 550.5f)
                      .Predicted(ortFEF75, 121.338f)
                      .File(Path("ann.txf"))
                      .Build();
    record->Editable()->Demographic()->setWorkplace(QStringLiteral("Paint & <body> shop"));
    EXPECT_TRUE(record->Saveable()->SaveToXMLNoOverwriteCheck());
    EXPECT_FALSE(record->Locked()->Modified());

    auto read = Read("ann.txf");
    EXPECT_TRUE(Sink.Messages.isEmpty());
    EXPECT_TRUE(read->Locked()->EqualTo(*record->Locked()));
    EXPECT_FALSE(read->Locked()->Modified());
    EXPECT_FALSE(read->Locked()->CheckOverwrite());

    pugi::xml_document saved, rewritten;
    XMLDocumentFromBytes(saved, [&] {
        QFile file(Path("ann.txf"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }());
    read->Saveable()->AddNodes(rewritten.append_child("serialspirometryrecords"));
    RemoveEmptyElements(rewritten);
    EXPECT_TRUE(SameTree(saved.document_element(), rewritten.document_element()));
}

TEST_F(TXFTest, SavingReplacesTheFileOnlyWhenTheWriteSucceeds)
{
    auto record = TRecordBuilder().Patient("Ann", "Lee", "H1").File(Path("missing/ann.txf")).Build();
    record->Editable()->setModified(true);
    EXPECT_THROW(record->Saveable()->SaveToXMLNoOverwriteCheck(), EInOutError);
    EXPECT_TRUE(record->Locked()->Modified());

    WriteFile("old.txf", "old content");
    record->Editable()->setFilename(Path("old.txf"));
    record->Saveable()->SaveToXMLNoOverwriteCheck();
    EXPECT_FALSE(record->Locked()->CheckOverwrite());
    QDir folder(Folder.path());
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList({"old.txf"})); // no temporary file left behind
    EXPECT_TRUE(Read("old.txf")->Locked()->EqualNameIDTo(*record->Locked()));
}

TEST_F(TXFTest, NewerVersionOpensFullyButReadOnly)
{
    WriteFile("new.txf",
              Document("<version>3</version><demographic><firstname>Ann</firstname></demographic>"));
    auto record = Read("new.txf");
    EXPECT_EQ(Sink.Messages, QStringList({TXFNewerVersionMessage()}));
    EXPECT_EQ(Sink.Captions, QStringList({QString()}));
    EXPECT_EQ(record->Locked()->Demographic()->FirstName(), "Ann");
    EXPECT_TRUE(record->Locked()->IsReadOnly());
    EXPECT_THROW(record->Editable(), Exception);
}

TEST_F(TXFTest, ForceEditableAnswersWhetherTheRecordWasReadOnly)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document, Document("<version>3</version><demographic/>"));
    TSpirometryRecordContainer record;
    EXPECT_TRUE(record.Editable()->ReadFromTXF(document, &Sink, true));
    EXPECT_FALSE(record.Locked()->IsReadOnly());
    EXPECT_FALSE(record.Editable()->ReadFromTXF(document, &Sink, false));
    EXPECT_TRUE(record.Locked()->IsReadOnly());
}

TEST_F(TXFTest, StructuralProblemsAreReported)
{
    const struct
    {
        QByteArray Bytes;
        QString Message;
    } cases[] = {
        {Document("<demographic><firstname>Ann</firstname></demographic>"),
         "Invalid XML: version node missing."},
        {Document("<version>2</version>"), "Invalid XML: demographic node missing."},
        {"<serialspirometryrecords/>", "Invalid XML: serialspirometryrecord node missing."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Message.toStdString());
        Sink.Messages.clear();
        WriteFile("bad.txf", c.Bytes);
        auto record = Read("bad.txf");
        EXPECT_EQ(Sink.Messages, QStringList({c.Message}));
        EXPECT_FALSE(record->Locked()->IsReadOnly());
    }
}

TEST_F(TXFTest, UnreadableFilesRaiseAndLeaveTheRecordAlone)
{
    const struct
    {
        const char *Name;
        QByteArray Bytes;
    } cases[] = {
        {"truncated", Document("<version>2</version><demographic><firstname>Ann").left(120)},
        {"not XML", "PEF 450 460 470\r\n"},
        {"bad enumeration", Document("<version>2</version><demographic><sex>Man</sex></demographic>")},
        {"bad version", Document("<version>two</version><demographic/>")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile("bad.txf", c.Bytes);
        TSpirometryRecordContainer record;
        record.Editable()->setFilename(Path("bad.txf"));
        EXPECT_THROW(record.Editable()->ReadFromTXF(&Sink), Exception);
        EXPECT_EQ(record.Locked()->Demographic()->FirstName(), "");
        EXPECT_FALSE(record.Locked()->Updating());
    }
    TSpirometryRecordContainer record;
    record.Editable()->setFilename(Path("absent.txf"));
    EXPECT_THROW(record.Editable()->ReadFromTXF(&Sink), EInOutError);
}

TEST_F(TXFTest, AnyRootNameIsAccepted)
{
    WriteFile("other.txf",
              "<backup><serialspirometryrecord><version>2</version>"
              "<demographic><patientid>H9</patientid></demographic></serialspirometryrecord></backup>");
    EXPECT_EQ(Read("other.txf")->Locked()->Demographic()->ID(), "H9");
}

TEST_F(TXFTest, StringAndStreamKeepNamesOutsideAnyCodePage)
{
    const QString text =
        QStringLiteral("<serialspirometryrecords><serialspirometryrecord><version>2</version>"
                       "<demographic><firstname>Zoë</firstname><familyname>Łukasz 李</familyname>"
                       "</demographic></serialspirometryrecord></serialspirometryrecords>");
    TSpirometryRecordContainer fromString;
    EXPECT_FALSE(fromString.Editable()->ReadFromTXFString(text, &Sink, false));
    EXPECT_EQ(fromString.Locked()->Demographic()->PatientName(), QStringLiteral("Zoë Łukasz 李"));

    QByteArray bytes = text.toUtf8();
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    TSpirometryRecordContainer fromStream;
    fromStream.Editable()->ReadFromTXFStream(stream, &Sink, false);
    EXPECT_TRUE(fromStream.Locked()->EqualTo(*fromString.Locked()));
    EXPECT_THROW(fromStream.Editable()->ReadFromTXFString(QStringLiteral("<a>"), &Sink, false), EInvalidXML);
}

TEST_F(TXFTest, RemoveIdentifiableNodesLeavesNoneInAnyCase)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document,
                         Document("<version>2</version><demographic><patientid>H1</patientid>"
                                  "<FirstName>Ann</FirstName><firstname>Ann</firstname><height>1.6</height>"
                                  "<familyname>Lee</familyname><middlenames>May</middlenames>"
                                  "<dob>1970-01-01</dob><age>40</age></demographic>"));
    TSpirometryRecordReadOnly::RemoveIdentifiableNodes(document);
    const pugi::xml_node demographic = document.document_element().first_child().child("demographic");
    QStringList left;
    for (pugi::xml_node node : demographic.children())
        left << NodeName(node);
    EXPECT_EQ(left, QStringList({"age"}));

    pugi::xml_document empty;
    XMLDocumentFromBytes(empty, Document("<version>2</version>"));
    EXPECT_THROW(TSpirometryRecordReadOnly::RemoveIdentifiableNodes(empty), EInvalidXML);
}

} // namespace
