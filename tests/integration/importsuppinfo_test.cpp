#include "integration/importsuppinfo.h"

#include "foundation/sysutils.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "integration/eprfilesearch.h"
#include "shell/recordfileconverters.h"
#include "shell/ucontroller.h"
#include "shell/umultipletdfs.h"
#include "support/recordbuilder.h"
#include "support/recordingclient.h"
#include "support/recordingsink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void WriteSuppInfoFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QStringList Pairs(const TSpirometryRecordContainer &record)
{
    const TJarnStringListReadOnly &pairs = *record.Locked()->Demographic()->SupplementalInformation();
    QStringList texts;
    for (int i = 0; i < pairs.Count(); ++i)
        texts << pairs.getName(i) + "=" + pairs.getValue(i);
    return texts;
}

// The titles of the store's children and their messages, indented under them.
QStringList Tree(const IStoreUserMessages &store, const QString &indent = QString())
{
    QStringList lines;
    for (const TStoreUserMessage &message : store.UserMessages())
        lines << indent + message.Caption() + ": " + message.MessageText();
    for (int i = 0; i < store.childProcessorCount(); ++i) {
        lines << indent + store.getChildProcessor(i)->GetTitle();
        lines += Tree(*store.getChildProcessor(i), indent + "  ");
    }
    return lines;
}

class TFakeEPR : public IEPRFileSearch
{
public:
    bool UsingEPR() const override { return InUse; }
    QList<TEPRFile> SearchForFileStub(const QString &stub) override
    {
        Asked << stub;
        return Files;
    }
    bool InUse = true;
    QList<TEPRFile> Files;
    QStringList Asked;
};

class SupplementalInfoImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        // Files named .tdf hold the XML format here: what matters is which file is opened.
        RecordFileConverters().OldFormat = [](const QString &fileName, bool, IProcessUserMessage &sink,
                                              TReadRecords &records) {
            auto record = std::make_unique<TSpirometryRecordContainer>();
            record->Editable()->setFilename(fileName);
            record->Editable()->ReadFromTXF(sink);
            records.push_back(std::move(record));
        };
    }
    void TearDown() override
    {
        RecordFileConverters() = {};
        EPRFileSearchPoint.Plug(nullptr);
    }

    QString Path(const QString &name) const { return Folder.filePath(name); }
    // A folder of the temporary folder, made; with a trailing "/" when asked.
    QString SubFolder(const QString &name, bool slash = false) const
    {
        QDir(Folder.path()).mkpath(name);
        return Path(name) + (slash ? "/" : "");
    }
    // A record file of its own patient at the path.
    void WriteRecord(const QString &path)
    {
        auto record = TRecordBuilder().Patient(QFileInfo(path).fileName(), "Lee", "H1").Days(1).Build();
        record->Editable()->setFilename(path);
        record->Saveable()->SaveToXMLNoOverwriteCheck();
        QFile::rename(path.left(path.size() - 4) + ".txf", path);
    }
    // An open record of its own patient whose file is at the path.
    TSpirometryRecordContainer &OpenRecord(const QString &path, const QStringList &pairs = {})
    {
        auto record = TRecordBuilder().Patient(QFileInfo(path).fileName(), "Lee", "H2").Days(1).Build();
        record->Editable()->setFilename(path);
        for (const QString &pair : pairs)
            record->Editable()->Demographic()->SupplementalInformation()->Add(pair);
        record->Editable()->setModified(false);
        TSpirometryRecordContainer &open = *record;
        Controller.AddToDst(std::move(record));
        Controller.NotifyClientsOpenRecordsChanged();
        return open;
    }
    TSpirometryRecordContainer *Opened(const QString &stub) const
    {
        const int index = Controller.IndexOfFilename(stub);
        return index < 0 ? nullptr : Controller.getAllRecord(index);
    }
    // Imports the CSV text with every column ticked unless told which; answers the row results.
    QStringList Import(const QByteArray &csv, const QList<bool> &ticks = {})
    {
        WriteSuppInfoFile(Path("info.csv"), csv);
        TSupplementalInfoImport import(Controller, Patients);
        import.Columns = ColumnsOfHeadings({}, ReadCSVHeadings(Path("info.csv")));
        for (qsizetype i = 0; i < import.Columns.size(); ++i)
            import.Columns[i].Ticked = i < ticks.size() ? ticks.at(i) : true;
        import.Folders = Folders;
        import.Overwrite = Overwrite;
        TRecordingSink results;
        import.Run(Path("info.csv"), results, Files);
        return results.Messages;
    }

    QTemporaryDir Folder;
    TPatients Patients;
    TFileController Controller{Patients};
    QStringList Folders;
    bool Overwrite = false;
    TProcessUserMessagesStoreInMemory Files{"Results of loading"};
};

} // namespace

// A quoted value keeps its comma and loses its quotes; a one-character value at the end of a line is
// read whole; the record stays open, changed, and its windows hear of it.
TEST_F(SupplementalInfoImport, AddsTheTickedColumnsToAnOpenRecord)
{
    TSpirometryRecordContainer &record = OpenRecord("/data/A12.txf", {"Study=S1"});
    TRecordingClient client;
    client.Listen(record);
    EXPECT_EQ(Import("File,Smoker,Job,Site\r\n"
                     "A12.txf,Yes,\"Baker, night\",X\r\n"
                     "A12,N,,\r\n",
                     {true, true, false}),
              (QStringList{"2 - A12 - this file already open", "2 - Added: Smoker - Yes",
                           "2 - Added: Job - Baker, night", "3 - A12 - this file already open",
                           "3 - Didn't overwrite: Smoker - N", "3 - Didn't overwrite: Job - "}));
    EXPECT_EQ(Pairs(record), (QStringList{"Study=S1", "Smoker=Yes", "Job=Baker, night"}));
    EXPECT_TRUE(record.Locked()->Modified());
    EXPECT_FALSE(client.Changes.isEmpty());
    EXPECT_EQ(Controller.TotalCount(), 1);
}

// A name the record holds in any letter case takes the value, as written and empty too, only with the
// overwrite ticked; a name it lacks takes no empty value.
TEST_F(SupplementalInfoImport, OverwritesOnlyWhenTicked)
{
    struct TCase
    {
        bool Overwrite;
        QByteArray Row;
        QStringList Lines, Pairs;
    };
    for (const TCase &c : {TCase{false, "B1,Yes,  ", {"2 - Didn't overwrite: smoker - Yes"}, {"SMOKER=No"}},
                           TCase{true, "B1, Yes ,", {"2 - Overwrote: smoker -  Yes "}, {"SMOKER= Yes "}},
                           TCase{true, "B1,,", {"2 - Overwrote: smoker - "}, {"SMOKER="}},
                           TCase{true,
                                 "B1,No,Cat",
                                 {"2 - Overwrote: smoker - No", "2 - Added: Pets - Cat"},
                                 {"SMOKER=No", "Pets=Cat"}}}) {
        SCOPED_TRACE(c.Row.toStdString());
        Controller.CloseAllNoCloseQuery();
        TSpirometryRecordContainer &record = OpenRecord("/data/B1.txf", {"SMOKER=No"});
        Overwrite = c.Overwrite;
        const QStringList lines = Import("File,smoker,Pets\n" + c.Row + "\n");
        EXPECT_EQ(lines.mid(1), c.Lines);
        EXPECT_EQ(Pairs(record), c.Pairs);
        EXPECT_EQ(record.Locked()->Modified(), c.Pairs != QStringList{"SMOKER=No"});
    }
}

// Rows without data, and rows whose file is found nowhere, change nothing; the first field is quoted
// as written.
TEST_F(SupplementalInfoImport, RowsWithoutDataOrFile)
{
    TSpirometryRecordContainer &record = OpenRecord("/data/C1.txf");
    Folders = {SubFolder("empty")};
    TFakeEPR epr;
    epr.InUse = false;
    EPRFileSearchPoint.Plug(&epr);
    EXPECT_EQ(Import("File,Smoker\n"
                     "C1\n"
                     "\n"
                     "C:\\data\\Z9.tdf,Yes\n"
                     ",Yes\n"),
              (QStringList{"2- No data for row", "3- No data for row",
                           "4 - Can't find file: C:\\data\\Z9.tdf", "5 - Can't find file: "}));
    EXPECT_TRUE(Pairs(record).isEmpty());
    EXPECT_TRUE(epr.Asked.isEmpty());
}

// In each listed folder in turn the .tdf file before the .txf one, names in any letter case; a file that
// does not read is passed over with its messages under its node, and an opened record is found open by
// later rows.
TEST_F(SupplementalInfoImport, OpensFilesFromTheListedFolders)
{
    const QString first = SubFolder("first");
    const QString second = SubFolder("second", true);
    WriteRecord(first + "/B7.TDF");
    WriteRecord(first + "/b7.txf");
    WriteRecord(second + "C3.txf");
    WriteSuppInfoFile(first + "/D4.tdf", "not a record");
    WriteRecord(first + "/D4.Txf");
    Folders = {first, second};
    EXPECT_EQ(Import("File,Smoker\n"
                     "b7,Yes\n"
                     "C3.tdf,No\n"
                     "D4,Maybe\n"
                     "B7.txf,Never\n"),
              (QStringList{"2 - b7.tdf - this file opened from " + first + "/", "2 - Added: Smoker - Yes",
                           "3 - C3.txf - this file opened from " + second, "3 - Added: Smoker - No",
                           "4 - D4.txf - this file opened from " + first + "/", "4 - Added: Smoker - Maybe",
                           "5 - B7 - this file already open", "5 - Didn't overwrite: Smoker - Never"}));
    ASSERT_EQ(Controller.DestCount(), 3);
    ASSERT_NE(Opened("B7"), nullptr);
    EXPECT_EQ(Pairs(*Opened("B7")), QStringList{"Smoker=Yes"});
    EXPECT_TRUE(Opened("B7")->Locked()->Modified());
    const QStringList tree = Tree(Files);
    ASSERT_GE(tree.size(), 5);
    EXPECT_EQ(tree.at(0), first + "/B7.TDF");
    EXPECT_TRUE(tree.contains(first + "/D4.tdf"));
    EXPECT_TRUE(tree.contains(first + "/D4.Txf"));
    EXPECT_GT(tree.indexOf(first + "/D4.Txf"), tree.indexOf(first + "/D4.tdf") + 1)
        << tree.join("\n").toStdString();
}

// A bad row is reported in the results and in the tree, changes nothing, and the next row goes on.
TEST_F(SupplementalInfoImport, BadRowsChangeNothing)
{
    TSpirometryRecordContainer &record = OpenRecord("/data/E1.txf");
    TSpirometryRecordContainer &locked = OpenRecord("/data/E2.txf");
    locked.EditableIgnoringReadOnly()->setIsReadOnly(true);
    const QStringList lines = Import("File,Smoker,Job\n"
                                     "E1,\"Yes,Baker\n"
                                     "E1,Yes,Baker,extra\n"
                                     "E1,Y\x01s,Baker\n"
                                     "E2,Yes,Baker\n"
                                     "E1,No\n");
    ASSERT_EQ(lines.size(), 7);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lines.at(i).startsWith(QString::number(i + 2) + " - ")) << lines.at(i).toStdString();
    EXPECT_TRUE(lines.at(0).contains("not closed"));
    EXPECT_TRUE(lines.at(1).contains("more fields"));
    EXPECT_TRUE(lines.at(2).contains("not text"));
    EXPECT_EQ(lines.mid(3), (QStringList{"5 - E2 - this file already open", "5 - This record is read only.",
                                         "6 - E1 - this file already open", "6 - Added: Smoker - No"}));
    EXPECT_EQ(Pairs(record), QStringList{"Smoker=No"});
    EXPECT_TRUE(Pairs(locked).isEmpty());
    EXPECT_EQ(Files.UserMessages().size(), 4);
    EXPECT_EQ(Files.UserMessages().first().Caption(), "Row 2");
}

// The EPR, when in use, is asked before the folders; a file it lists alone is opened from it.
TEST_F(SupplementalInfoImport, OpensTheFileTheEPRListsAlone)
{
    const QString epr = SubFolder("epr");
    WriteRecord(epr + "/F1.txf");
    WriteRecord(epr + "/F2.txf");
    const QString folder = SubFolder("folder");
    WriteRecord(folder + "/F2.txf");
    Folders = {folder};
    TFakeEPR search;
    search.Files = {{epr + "/F1.txf", 17}};
    EPRFileSearchPoint.Plug(&search);
    EXPECT_EQ(Import("File,Smoker\nF1,Yes\n").first(), "2 - F1 - this file opened from epr");
    EXPECT_EQ(Opened("F1")->Locked()->Demographic()->EPRRecordID(), 17);
    EXPECT_EQ(Tree(Files).first(), "EPR: F1");

    search.Files << TEPRFile{epr + "/F2.txf", 18};
    EXPECT_EQ(Import("File,Smoker\nF2,Yes\n").first(), "2 - F2.txf - this file opened from " + folder + "/");
    EXPECT_EQ(search.Asked, (QStringList{"F1", "F2"}));
}

TEST_F(SupplementalInfoImport, HeadingsAndTheirTicks)
{
    WriteSuppInfoFile(Path("bom.csv"), "\xEF\xBB\xBF"
                                       "File,Smoker,\"Job, main\"\n1,2,3\n");
    EXPECT_EQ(ReadCSVHeadings(Path("bom.csv")), (QStringList{"File", "Smoker", "Job, main"}));
    // A heading becomes a name in the record: a control character in it (a NUL would cut the name when
    // the record is saved) refuses the line, as it refuses a row.
    const QString notText = QStringLiteral("The heading line holds characters that are not text");
    const struct
    {
        QByteArray Line;
        QString Message;
    } refused[] = {{QByteArray(), "The file has no heading line"},
                   {"\n", "The file has no heading line"},
                   {"\xEF\xBB\xBF", "The file has no heading line"},
                   {QByteArray("File,Sm") + '\0' + "ker\n1,Yes\n", notText},
                   {"File,Sm\x01ker\n1,Yes\n", notText},
                   {"File,Smoker\x7F\n1,Yes\n", notText}};
    for (const auto &c : refused) {
        WriteSuppInfoFile(Path("refused.csv"), c.Line);
        try {
            ReadCSVHeadings(Path("refused.csv"));
            ADD_FAILURE() << "heading line read: " << c.Line.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.Message) << c.Line.toStdString();
        }
    }
    EXPECT_THROW(ReadCSVHeadings(Path("missing.csv")), EInOutError);

    const QList<TImportColumn> previous{{"Smoker", true}, {"Job", false}, {"Pets", true}};
    EXPECT_EQ(ColumnsOfHeadings(previous, {"Pets", "Job", "Diet", "Smoker"}),
              (QList<TImportColumn>{{"Job", false}, {"Diet", false}, {"Smoker", true}}));
}

// Names are found in any letter case, the exact name first.
TEST_F(SupplementalInfoImport, FolderFilesIgnoreLetterCase)
{
    const QString folder = SubFolder("files", true);
    WriteSuppInfoFile(folder + "A12.TDF", "");
    WriteSuppInfoFile(folder + "b.txf", "");
    WriteSuppInfoFile(folder + "B.txf", "");
    TFolderFiles files;
    EXPECT_EQ(files.Find(folder, "a12.tdf"), folder + "A12.TDF");
    EXPECT_EQ(files.Find(folder, "b.txf"), folder + "b.txf");
    EXPECT_EQ(files.Find(folder, "B.txf"), folder + "B.txf");
    EXPECT_EQ(files.Find(folder, "a12.txf"), QString());
    EXPECT_EQ(files.Find(SubFolder("none", true), "a12.tdf"), QString());
}
