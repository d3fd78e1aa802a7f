/*
 * Keeps recorded curves and moves them to and from the day file, where a curve is a block of
 * tagged lines ended by ENDANYGRAPH:. The container finds the line that names the kind, has the
 * factory make an empty curve, lets it read its tags one by one and then points both views at it.
 * The views own nothing: their calls pass through Curve(), which raises until a curve exists, so a
 * container made without one must be read before its points are used. Indexes are checked against
 * the number of y values in both kinds.
 */
#include "record/uobjects_curves.h"

#include "foundation/fileio.h"
#include "record/tdfexceptions.h"
#include "record/xmlvalues.h"

#include <functional>

// Digits beyond the fourth are lost: 3.14159 becomes 3.142, and 123456 becomes 1.235e+05. A curve
// read back from a file can therefore differ slightly from the one saved.
QString CurvePointText(float value)
{
    return QString::asprintf("%.4g", static_cast<double>(value));
}

namespace {

void WriteDIFLine(TTextFile &f, const QString &line)
{
    WriteText(f, line);
    WriteLineBreak(f);
}

// A number on a data line of the day file.
float DIFLineValue(const QString &line)
{
    try {
        return XMLTextToSingle(WithDecimalPoint(line));
    } catch (const EConvertError &) {
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(line));
    }
}

// The data lines up to the end line (or the end of the file), each a number.
std::vector<float> ReadDIFData(TTextFile &f, const QString &endLine)
{
    std::vector<float> values;
    while (!f.Eof()) {
        const QString line = f.ReadLine().trimmed();
        if (line == endLine)
            break;
        values.push_back(DIFLineValue(line));
    }
    return values;
}

void CheckCount(int n)
{
    // A negative count would turn into a huge size when cast to size_t for resize.
    if (n < 0)
        throw ERangeError(QStringLiteral("Range check error"));
}

} // namespace

std::unique_ptr<TSpirometryGraphBase> TSpirometryGraphBase::FactoryCreate(const QString &name)
{
    if (name == QLatin1String("fixedspace"))
        return std::make_unique<TSpirometryGraphFixedSpacing>();
    if (name == QLatin1String("xy"))
        return std::make_unique<TSpirometryGraphXY>();
    throw EInvalidXML(
        QStringLiteral("TSuperReadingGraph.CreateAppropriate: unrecognised graph data type - ") + name);
}

void TSpirometryGraphBase::ReadFromDIF(TTextFile &f)
{
    while (!f.Eof()) {
        const QString tag = ReadUpToColon(f, true).trimmed();
        // The end tag is handed on too, before the loop ends, because ReadDIFTag takes the rest of
        // the tag's line; otherwise that remainder would be left for the next reader.
        ReadDIFTag(f, tag);
        if (tag == QLatin1String("ENDANYGRAPH:"))
            break;
    }
}

void TSpirometryGraphBase::CheckIndex(int i) const
{
    if (i < 0 || i >= GetNumDataPoints())
        throw Exception(QStringLiteral("Index out of bounds"));
}

float TSpirometryGraphBase::GetDataPointY(int i) const
{
    CheckIndex(i);
    return FYVals[static_cast<size_t>(i)];
}

float TSpirometryGraphBase::GetMaxX() const
{
    float result = 0;
    for (int i = 0; i < GetNumDataPoints(); ++i)
        result = std::max(result, GetDataPointX(i));
    return result;
}

float TSpirometryGraphBase::GetMaxY() const
{
    float result = 0;
    for (float y : FYVals)
        result = std::max(result, y);
    return result;
}

void TSpirometryGraphBase::SetDataPointY(int i, float y)
{
    CheckIndex(i);
    FYVals[static_cast<size_t>(i)] = y;
}

void TSpirometryGraphFixedSpacing::SaveToDIF(TTextFile &f) const
{
    WriteDIFLine(f, QStringLiteral("FIXEDSPACEGRAPH:"));
    WriteDIFLine(f, QStringLiteral("FSGFIRSTX:") + CurvePointText(FFirstX));
    WriteDIFLine(f, QStringLiteral("FSGSPACING:") + CurvePointText(FSpacing));
    WriteDIFLine(f, QStringLiteral("FSGDATA:"));
    for (float y : FYVals)
        WriteDIFLine(f, CurvePointText(y));
    WriteDIFLine(f, QStringLiteral("FSGENDDATA:"));
    WriteDIFLine(f, QStringLiteral("ENDANYGRAPH:"));
}

void TSpirometryGraphFixedSpacing::ReadDIFTag(TTextFile &f, const QString &tag)
{
    // The number stands on the tag's own line and must be read before ReadLine drops what is left
    // of it; a field that yields no number counts as 0. The data of FSGDATA: begins on the next
    // line.
    if (tag == QLatin1String("FSGFIRSTX:"))
        FFirstX = CheckedSingle(ReadFieldExtended(f).value_or(0));
    else if (tag == QLatin1String("FSGSPACING:"))
        FSpacing = CheckedSingle(ReadFieldExtended(f).value_or(0));
    f.ReadLine();
    if (tag == QLatin1String("FSGDATA:"))
        FYVals = ReadDIFData(f, QStringLiteral("FSGENDDATA:"));
}

float TSpirometryGraphFixedSpacing::GetDataPointX(int i) const
{
    CheckIndex(i);
    // With a first x of 0.5 and a spacing of 0.25, point 3 lies at 3 * 0.25 + 0.5 = 1.25. The sum
    // is formed in long double and then converted to float.
    return static_cast<float>(static_cast<long double>(i) * FSpacing + FFirstX);
}

float TSpirometryGraphFixedSpacing::GetMaxX() const
{
    return static_cast<float>(static_cast<long double>(GetNumDataPoints() - 1) * FSpacing + FFirstX);
}

void TSpirometryGraphFixedSpacing::SetNumDataPoints(int n)
{
    CheckCount(n);
    FYVals.resize(static_cast<size_t>(n), 0);
}

void TSpirometryGraphFixedSpacing::SetDataPointX(int, float)
{
    throw Exception(QStringLiteral("Cannot edit x data points, they are evenly spaced"));
}

void TSpirometryGraphFixedSpacing::Assign(const TSpirometryGraphBase &other)
{
    // Only a curve of the same kind has a first x and a spacing to give. From another kind just
    // the y values are taken, and this curve keeps its own x scale.
    if (const auto *fixed = dynamic_cast<const TSpirometryGraphFixedSpacing *>(&other)) {
        FSpacing = fixed->FSpacing;
        FFirstX = fixed->FFirstX;
    }
    SetNumDataPoints(other.GetNumDataPoints());
    for (int i = 0; i < GetNumDataPoints(); ++i)
        SetDataPointY(i, other.GetDataPointY(i));
}

void TSpirometryGraphXY::SaveToDIF(TTextFile &f) const
{
    WriteDIFLine(f, QStringLiteral("XYGRAPH:"));
    WriteDIFLine(f, QStringLiteral("XYGDATA:"));
    for (int i = 0; i < GetNumDataPoints(); ++i) {
        WriteDIFLine(f, CurvePointText(GetDataPointX(i)));
        WriteDIFLine(f, CurvePointText(GetDataPointY(i)));
    }
    WriteDIFLine(f, QStringLiteral("XYGENDDATA:"));
    WriteDIFLine(f, QStringLiteral("ENDANYGRAPH:"));
}

void TSpirometryGraphXY::ReadDIFTag(TTextFile &f, const QString &tag)
{
    // No tag of this kind has a value on its own line, so the rest of the line goes first,
    // whatever the tag.
    f.ReadLine();
    if (tag != QLatin1String("XYGDATA:"))
        return;
    // One point per pair of lines, x first; a last x without its y is left out.
    const std::vector<float> values = ReadDIFData(f, QStringLiteral("XYGENDDATA:"));
    const int points = static_cast<int>(values.size() / 2);
    SetNumDataPoints(points);
    for (int i = 0; i < points; ++i) {
        FXVals[static_cast<size_t>(i)] = values[static_cast<size_t>(2 * i)];
        FYVals[static_cast<size_t>(i)] = values[static_cast<size_t>(2 * i + 1)];
    }
}

float TSpirometryGraphXY::GetDataPointX(int i) const
{
    CheckIndex(i);
    // CheckIndex counts y values, and the x list can be shorter after an XML read, so it needs a
    // test of its own.
    if (static_cast<size_t>(i) >= FXVals.size())
        throw ERangeError(QStringLiteral("Range check error"));
    return FXVals[static_cast<size_t>(i)];
}

void TSpirometryGraphXY::SetNumDataPoints(int n)
{
    CheckCount(n);
    FXVals.resize(static_cast<size_t>(n), 0);
    FYVals.resize(static_cast<size_t>(n), 0);
}

void TSpirometryGraphXY::SetDataPointX(int i, float x)
{
    CheckIndex(i);
    if (static_cast<size_t>(i) >= FXVals.size())
        throw ERangeError(QStringLiteral("Range check error"));
    FXVals[static_cast<size_t>(i)] = x;
}

void TSpirometryGraphXY::Assign(const TSpirometryGraphBase &other)
{
    SetNumDataPoints(other.GetNumDataPoints());
    for (int i = 0; i < GetNumDataPoints(); ++i) {
        // GetDataPointX computes or looks up the x as the source's kind requires, so a
        // fixed-spacing curve turns into stored pairs here. Both lists were sized above, which the
        // direct indexing relies on.
        FXVals[static_cast<size_t>(i)] = other.GetDataPointX(i);
        FYVals[static_cast<size_t>(i)] = other.GetDataPointY(i);
    }
}

const TSpirometryGraphBase &TSpirometryGraphReadOnly::Curve() const
{
    if (!FBase)
        throw ETDFException(QStringLiteral("The curve has not been read"));
    return *FBase;
}

TSpirometryGraphBase &TSpirometryGraphReadOnly::Curve()
{
    return const_cast<TSpirometryGraphBase &>(std::as_const(*this).Curve());
}

bool TSpirometryGraphReadOnly::EqualTo(const TSpirometryGraphReadOnly &other) const
{
    if (NumDataPoints() != other.NumDataPoints())
        return false;
    for (int i = 0; i < NumDataPoints(); ++i)
        if (getDataPointX(i) != other.getDataPointX(i) || getDataPointY(i) != other.getDataPointY(i))
            return false;
    return true;
}

void TSpirometryGraphReadOnly::AssignFrom(const TJarnAccessListObject &source)
{
    // Copies into the curve already there, whose kind stays; both sides must have a curve.
    Curve().Assign(CheckedCast<TSpirometryGraphReadOnly>(source).Curve());
}

void TSpirometryGraph::setNumDataPoints(int n)
{
    if (n == NumDataPoints())
        return;
    const TEditBracket edit(*this);
    Curve().SetNumDataPoints(n);
}

void TSpirometryGraph::setDataPointX(int i, float x)
{
    // The getter also checks the index, so a bad one raises before an edit begins. On a
    // fixed-spacing curve an x equal to the computed one passes quietly, while a different one
    // raises.
    if (x == getDataPointX(i))
        return;
    const TEditBracket edit(*this);
    Curve().SetDataPointX(i, x);
}

void TSpirometryGraph::setDataPointY(int i, float y)
{
    if (y == getDataPointY(i))
        return;
    const TEditBracket edit(*this);
    Curve().SetDataPointY(i, y);
}

void TSpirometryGraph::Copy(const TSpirometryGraphReadOnly &other)
{
    Curve().Assign(other.Curve());
}

TSpirometryGraphContainer::TSpirometryGraphContainer() : TJarnContainerListObjectOf(nullptr) {}

TSpirometryGraphContainer::TSpirometryGraphContainer(std::unique_ptr<TSpirometryGraphBase> curve)
    : TJarnContainerListObjectOf(std::move(curve))
{
}

void TSpirometryGraphContainer::ReadFromDIF(TTextFile &f)
{
    while (!f.Eof()) {
        const QString line = f.ReadLine().trimmed();
        if (line == QLatin1String("FIXEDSPACEGRAPH:") || line == QLatin1String("XYGRAPH:")) {
            std::unique_ptr<TSpirometryGraphBase> curve = TSpirometryGraphBase::FactoryCreate(
                line == QLatin1String("XYGRAPH:") ? QStringLiteral("xy") : QStringLiteral("fixedspace"));
            curve->ReadFromDIF(f);
            SetCurve(std::move(curve));
            return;
        }
        // The second line of a pair is dropped unread, so its text is not mistaken for a kind
        // line.
        f.ReadLine();
    }
}

std::unique_ptr<TSpirometryGraphContainer>
TSpirometryGraphContainer::CreateCopy(const TSpirometryGraphReadOnly &source)
{
    // The name from GraphKind goes straight to the factory, so a new kind must use one name in
    // both places.
    std::unique_ptr<TSpirometryGraphBase> curve = TSpirometryGraphBase::FactoryCreate(source.GraphKind());
    curve->Assign(source.Curve());
    return std::make_unique<TSpirometryGraphContainer>(std::move(curve));
}

void TSpirometryGraphContainer::SetCurve(std::unique_ptr<TSpirometryGraphBase> curve)
{
    // The views hold plain pointers and are set first: after the move curve is null, and the move
    // also destroys the former curve, which they must no longer point to.
    Locked()->FBase = curve.get();
    Editable()->FBase = curve.get();
    FBase = std::move(curve);
}
