/*
 * Checks spirometry curves of two kinds: one works out its x values from a first value and a
 * spacing, the other stores an x for each point. Both are held in a TSpirometryGraphContainer,
 * which gives read access through Locked() and write access through Editable(), so the tests can
 * compare, copy and save them through a common interface. When a curve is read, the element name
 * or the opening line of its block decides which kind the container receives. Helpers build the
 * curves, send them through XML and return the messages of failed reads.
 */
#include "record/tdfexceptions.h"
#include "record/uobjects_curves.h"
#include "record/xmlvalues.h"
#include "recordtesthelpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fills the concrete curve first and then hands its ownership to the container. The number of
// points is set before the y values so that their indexes exist, and an empty vector gives a curve
// with no points.
std::unique_ptr<TSpirometryGraphContainer> FixedCurve(float firstX, float spacing, std::vector<float> ys)
{
    auto curve = std::make_unique<TSpirometryGraphFixedSpacing>();
    curve->setFirstX(firstX);
    curve->setSpacing(spacing);
    curve->SetNumDataPoints(static_cast<int>(ys.size()));
    for (size_t i = 0; i < ys.size(); ++i)
        curve->SetDataPointY(static_cast<int>(i), ys[i]);
    return std::make_unique<TSpirometryGraphContainer>(std::move(curve));
}

std::unique_ptr<TSpirometryGraphContainer> XYCurve(std::vector<std::pair<float, float>> points)
{
    auto container = std::make_unique<TSpirometryGraphContainer>(std::make_unique<TSpirometryGraphXY>());
    // The container already owns the curve here, and the points are set through the base class.
    // Unlike a curve with fixed spacing, this kind accepts x values.
    TSpirometryGraph *graph = container->Editable();
    graph->setNumDataPoints(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        graph->setDataPointX(static_cast<int>(i), points[i].first);
        graph->setDataPointY(static_cast<int>(i), points[i].second);
    }
    return container;
}

// Writes the curve under a "fvloop" element as a file would hold it and reads it back.
std::unique_ptr<TSpirometryGraphContainer> RoundTrip(const TSpirometryGraphReadOnly &curve,
                                                     std::string *text = nullptr)
{
    pugi::xml_document document;
    pugi::xml_node loop = document.append_child("fvloop");
    curve.AddNode(loop);
    // A curve without points loses its empty list of values here, so the reader has to cope with
    // the missing element.
    RemoveEmptyElements(document);
    const QByteArray bytes = XMLDocumentToBytes(document, false);
    if (text)
        *text = bytes.toStdString();
    // Reading goes through the bytes into a second document, so nothing but the written text can
    // reach the result.
    pugi::xml_document read;
    XMLDocumentFromBytes(read, bytes);
    auto result = std::make_unique<TSpirometryGraphContainer>();
    result->ReadFromXML(read.child("fvloop"));
    return result;
}

// Reads a "fvloop" element given as text.
QString ReadError(const char *xml)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document, QByteArray(xml));
    TSpirometryGraphContainer container;
    // The container starts without a curve, and the read takes the first element whatever its
    // name.
    return RaisedMessage([&] { container.ReadFromXML(document.first_child()); });
}

} // namespace

// The x of a point is the first x plus its index times the spacing, so index 3 gives 0.1 + 3 *
// 0.05 = 0.25. Steps such as 0.1 and 0.05 are not exact as floats, hence the comparison with a
// small tolerance.
TEST(Curves, FixedSpacingComputesItsXValues)
{
    auto container = FixedCurve(0.1f, 0.05f, {1, 2, 3, 4});
    const TSpirometryGraphReadOnly *curve = container->Locked();
    const float expected[] = {0.1f, 0.15f, 0.2f, 0.25f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(curve->getDataPointX(i), expected[i]);
    EXPECT_FLOAT_EQ(curve->MaxX(), 0.25f);
    // With no points the last index is -1, so the result lies one spacing before the first x: 0.1
    // - 0.05 = 0.05. A caller cannot take MaxX as a sign that there are points.
    EXPECT_FLOAT_EQ(FixedCurve(0.1f, 0.05f, {})->Locked()->MaxX(), 0.05f);
    // Setting an x raises instead of being ignored, since a single changed x would break the even
    // spacing.
    EXPECT_EQ(RaisedMessage([&] { container->Editable()->setDataPointX(0, 5); }),
              QStringLiteral("Cannot edit x data points, they are evenly spaced"));
}

// A maximum does not go below 0: y values of -3 and -1 give 0, not -1, and the same holds for the
// stored x values of an XY curve. The result therefore need not be the value of a point.
TEST(Curves, MaximaNeverFallBelowZeroAndIndexesAreChecked)
{
    EXPECT_EQ(FixedCurve(0, 1, {-3, -1})->Locked()->MaxY(), 0.0f);
    EXPECT_EQ(XYCurve({{-2, -1}, {-1, -5}})->Locked()->MaxX(), 0.0f);
    EXPECT_EQ(XYCurve({{1, 2}, {3, 1}})->Locked()->MaxX(), 3.0f);
    auto container = XYCurve({{1, 2}});
    // With a single point only index 0 is valid, so 1 and -1 test the nearest index outside at
    // each end.
    EXPECT_EQ(RaisedMessage([&] { container->Locked()->getDataPointY(1); }),
              QStringLiteral("Index out of bounds"));
    EXPECT_EQ(RaisedMessage([&] { container->Locked()->getDataPointX(-1); }),
              QStringLiteral("Index out of bounds"));
}

// Equality looks at the points and not at how they are stored. A first x of 0 with a spacing of
// 0.5 gives x values 0 and 0.5, the same as the XY curve, until a y value or the number of points
// differs.
TEST(Curves, KindsDoNotMatterForEquality)
{
    auto fixed = FixedCurve(0, 0.5f, {3, 4});
    auto xy = XYCurve({{0, 3}, {0.5f, 4}});
    EXPECT_TRUE(fixed->Locked()->EqualTo(*xy->Locked()));
    xy->Editable()->setDataPointY(1, 4.5f);
    EXPECT_FALSE(fixed->Locked()->EqualTo(*xy->Locked()));
    EXPECT_FALSE(fixed->Locked()->EqualTo(*FixedCurve(0, 0.5f, {3})->Locked()));
}

// CreateCopy receives the read-only base type and must still produce the same kind, or a copied
// curve would be saved in the other form.
TEST(Curves, CopiesKeepTheKindAndAreIndependent)
{
    auto fixed = FixedCurve(0.2f, 0.01f, {1.5f, 2.5f});
    auto copy = TSpirometryGraphContainer::CreateCopy(*fixed->Locked());
    EXPECT_EQ(copy->Locked()->GraphKind(), QStringLiteral("fixedspace"));
    EXPECT_TRUE(copy->Locked()->EqualTo(*fixed->Locked()));
    // If the copy shared its points with the original, this change would show up in both.
    copy->Editable()->setDataPointY(0, 9);
    EXPECT_EQ(fixed->Locked()->getDataPointY(0), 1.5f);

    auto xy = XYCurve({{1, 2}, {3, 4}});
    auto xyCopy = TSpirometryGraphContainer::CreateCopy(*xy->Locked());
    EXPECT_EQ(xyCopy->Locked()->GraphKind(), QStringLiteral("xy"));
    EXPECT_TRUE(xyCopy->Locked()->EqualTo(*xy->Locked()));
}

TEST(CurvesXML, FixedSpacingWritesItsFormAndReadsBackEqual)
{
    // The y values are rounded by significant digits and not by decimals: 452.678 is written as
    // 452.7, while 0.00001 survives as 1e-05. The curve read back therefore holds 452.7.
    auto curve = FixedCurve(0.1f, 0.05f, {452.678f, 0.00001f, 3});
    std::string text;
    // Points are written with a point whatever the user's settings.
    std::unique_ptr<TSpirometryGraphContainer> read;
    {
        // The settings are in force for both the writing and the reading, as both happen inside
        // this block.
        const TScopedForeignNumberSettings foreign;
        read = RoundTrip(*curve->Locked(), &text);
    }
    EXPECT_NE(text.find("<fvloop><fixedspace><firstx>.1</firstx><spacingx>.05</spacingx><yvalues><y>452.7</y>"
                        "<y>1e-05</y><y>3</y></yvalues></fixedspace></fvloop>"),
              std::string::npos)
        << text;
    EXPECT_EQ(read->Locked()->GraphKind(), QStringLiteral("fixedspace"));
    ASSERT_EQ(read->Locked()->NumDataPoints(), 3);
    // The x values are not in the file. They are worked out again from firstx and spacingx: .1 + 2
    // * .05 = .2.
    EXPECT_FLOAT_EQ(read->Locked()->getDataPointX(2), 0.2f);
    EXPECT_EQ(read->Locked()->getDataPointY(0), 452.7f);
}

TEST(CurvesXML, XYReadsBackEqualWhateverTheLayout)
{
    // These values have few digits and are exact in binary, so the rounding on writing does not
    // change them and full equality can be expected.
    auto curve = XYCurve({{0.125f, 1.5f}, {0.25f, 2.75f}, {1.5f, -0.5f}});
    auto read = RoundTrip(*curve->Locked());
    EXPECT_EQ(read->Locked()->GraphKind(), QStringLiteral("xy"));
    EXPECT_TRUE(read->Locked()->EqualTo(*curve->Locked()));

    // The second text varies what a reader must tolerate: white space between elements, "XValues"
    // in mixed case, a decimal comma, so "1,5" is 1.5, and a different name for the surrounding
    // element.
    pugi::xml_document document;
    XMLDocumentFromBytes(document,
                         QByteArray("<vtgraph>\n  <xy>\n    <XValues>\n      <x>1,5</x>\n    </XValues>\n"
                                    "    <yvalues>\n      <y>2</y>\n    </yvalues>\n  </xy>\n</vtgraph>"));
    TSpirometryGraphContainer container;
    container.ReadFromXML(document.child("vtgraph"));
    EXPECT_EQ(container.Locked()->getDataPointX(0), 1.5f);
    EXPECT_EQ(container.Locked()->getDataPointY(0), 2.0f);
}

TEST(CurvesXML, AnEmptyCurveSurvivesTheRemovalOfEmptyElements)
{
    // The first x and the spacing are still written for a curve without points, so MaxX gives 0.5
    // - 0.25 = 0.25 after reading as well.
    auto read = RoundTrip(*FixedCurve(0.5f, 0.25f, {})->Locked());
    EXPECT_EQ(read->Locked()->NumDataPoints(), 0);
    EXPECT_FLOAT_EQ(read->Locked()->MaxX(), 0.25f);
}

// The y values decide the number of points: 10 x and 12 y values give 12 points. Points 10 and 11
// have a y but no x, and asking for that x raises, so a loop up to NumDataPoints is not enough to
// protect a read of x.
TEST(CurvesXML, MoreYThanXValuesGivesPointsWithoutX)
{
    std::string xml = "<fvloop><xy><xvalues>";
    for (int i = 0; i < 10; ++i)
        xml += "<x>" + std::to_string(i) + "</x>";
    xml += "</xvalues><yvalues>";
    for (int i = 0; i < 12; ++i)
        xml += "<y>" + std::to_string(i) + "</y>";
    xml += "</yvalues></xy></fvloop>";
    pugi::xml_document document;
    XMLDocumentFromBytes(document, QByteArray::fromStdString(xml));
    TSpirometryGraphContainer container;
    container.ReadFromXML(document.child("fvloop"));
    EXPECT_EQ(container.Locked()->NumDataPoints(), 12);
    EXPECT_EQ(container.Locked()->getDataPointX(9), 9.0f);
    EXPECT_THROW(container.Locked()->getDataPointX(10), ERangeError);
}

TEST(CurvesXML, MalformedElementsRaiseTheirMessages)
{
    // Messages are compared in full, so their wording is fixed by this table. Text inside the loop
    // does not count as a graph element, and a missing firstx is told apart from a missing
    // spacingx. Case matters for the graph and value elements: "FixedSpace" and "Y" are refused.
    const TMalformedCase cases[] = {
        {"<fvloop></fvloop>", "TReadingGraph.ReadFromXML: no graph node"},
        {"<fvloop>text</fvloop>", "TReadingGraph.ReadFromXML: no graph node"},
        {"<fvloop><FixedSpace/></fvloop>",
         "TSuperReadingGraph.CreateAppropriate: unrecognised graph data type - FixedSpace"},
        {"<fvloop><fixedspace><spacingx>1</spacingx></fixedspace></fvloop>",
         "TFixedSpacingReadingGraph.ReadFromXML: No firstx node"},
        {"<fvloop><fixedspace><firstx>1</firstx></fixedspace></fvloop>",
         "TFixedSpacingReadingGraph.ReadFromXML: No spacingx node"},
        {"<fvloop><fixedspace><firstx>1</firstx><spacingx>1</spacingx><yvalues><y>1</y><Y>2</Y></yvalues>"
         "</fixedspace></fvloop>",
         "TFixedSpacingReadingGraph.ReadFromXML: invalid node found in values - Y"},
        {"<fvloop><xy><xvalues><p>1</p></xvalues></xy></fvloop>",
         "TXYReadingGraph.ReadFromXML: invalid node found in xvalues - p"},
        {"<fvloop><xy><xvalues><x>1</x></xvalues><yvalues><x>1</x></yvalues></xy></fvloop>",
         "TFixedSpacingReadingGraph.ReadFromXML: invalid node found in yvalues - x"},
        {"<fvloop><fixedspace><firstx>a</firstx><spacingx>1</spacingx></fixedspace></fvloop>",
         "Cannot convert value to float"},
    };
    // The cases share one check, so the XML is printed on failure to show which of them broke.
    for (const TMalformedCase &c : cases)
        EXPECT_EQ(ReadError(c.xml), QLatin1String(c.message)) << c.xml;
}

// The y values are never reached here, and a half-read curve must not stay in the container.
// Asking for its data afterwards raises instead of answering with zero points.
TEST(CurvesXML, AFailedReadLeavesTheContainerWithoutACurve)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document, QByteArray("<fvloop><xy><xvalues><x>bad</x></xvalues></xy></fvloop>"));
    TSpirometryGraphContainer container;
    EXPECT_THROW(container.ReadFromXML(document.child("fvloop")), EConvertError);
    EXPECT_THROW(container.Locked()->NumDataPoints(), ETDFException);
}

TEST(CurvesDIF, BothKindsWriteTheirBlocksAndReadBackEqual)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("curve.dif"));
    const TScopedForeignNumberSettings foreign;
    auto fixed = FixedCurve(0.1f, 0.05f, {1.5f, 452.6f, -3});
    // A curve with fixed spacing stores its first x and spacing once and then one y per line.
    // Unlike the XML form, numbers below 1 keep their leading zero, and the foreign settings must
    // not change the decimal point.
    EXPECT_EQ(WriteTextFile(path, [&](TTextFile &f) { fixed->Locked()->SaveToDIF(f); }),
              QStringLiteral(
                  "FIXEDSPACEGRAPH:\r\nFSGFIRSTX:0.1\r\nFSGSPACING:0.05\r\nFSGDATA:\r\n1.5\r\n452.6\r\n-3\r\n"
                  "FSGENDDATA:\r\nENDANYGRAPH:\r\n"));
    auto xy = XYCurve({{0.125f, 1.5f}, {2, -0.25f}});
    // The data lines of an XY curve come in pairs, x before y, so the first point is read from
    // 0.125 and 1.5.
    EXPECT_EQ(WriteTextFile(path, [&](TTextFile &f) { xy->Locked()->SaveToDIF(f); }),
              QStringLiteral(
                  "XYGRAPH:\r\nXYGDATA:\r\n0.125\r\n1.5\r\n2\r\n-0.25\r\nXYGENDDATA:\r\nENDANYGRAPH:\r\n"));

    for (const TSpirometryGraphContainer *curve : {fixed.get(), xy.get()}) {
        WriteTextFile(path, [&](TTextFile &f) {
            // Lines before the graph that the reader does not know must be skipped. The line
            // written after the curve shows that reading stops right behind ENDANYGRAPH:.
            WriteText(f, QStringLiteral("UNKNOWN:\r\nskipped with it\r\n"));
            curve->Locked()->SaveToDIF(f);
            WriteText(f, QStringLiteral("NEXT:\r\n"));
        });
        TTextFile f;
        OpenTextForRead(f, path);
        TSpirometryGraphContainer read;
        read.ReadFromDIF(f);
        ASSERT_TRUE(read.HasCurve());
        EXPECT_EQ(read.Locked()->GraphKind(), curve->Locked()->GraphKind());
        EXPECT_TRUE(read.Locked()->EqualTo(*curve->Locked()));
        EXPECT_EQ(ReadLine(f), QStringLiteral("NEXT:"));
    }
}

TEST(CurvesDIF, ABadDataLineRaisesAndAMissingBlockGivesNoCurve)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("curve.dif"));
    TTextFile f;
    OpenTextFileWith(f, path,
                     QStringLiteral("XYGRAPH:\r\nXYGDATA:\r\n1\r\nabc\r\nXYGENDDATA:\r\nENDANYGRAPH:\r\n"));
    TSpirometryGraphContainer read;
    // The bad line stands where the y of the first point belongs. The error leaves the container
    // without a curve, not with the part read so far.
    EXPECT_EQ(RaisedMessage([&] { read.ReadFromDIF(f); }),
              QStringLiteral("'abc' is not a valid floating point value"));
    EXPECT_FALSE(read.HasCurve());

    TTextFile empty;
    OpenTextFileWith(empty, path, QStringLiteral("ENDFVLOOP:\r\n"));
    // A text without a graph block is no error here and simply gives no curve, whereas the XML
    // reader raises when the graph element is missing.
    read.ReadFromDIF(empty);
    EXPECT_FALSE(read.HasCurve());
}
