#pragma once
// Recorded curves of a blow: the flow-volume loop and the volume-time graph. A fixed-spacing curve
// stores only y values and computes x from a first x and a constant spacing; an XY curve stores both.

#include "foundation/jarnlists.h"

#include <QString>

#include <memory>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

class TTextFile;

// A point of a curve as its files write it: general format with at most four significant digits,
// always with a point.
QString CurvePointText(float value);

// The abstract curve. Reading or writing a point outside 0 <= i < GetNumDataPoints raises
// "Index out of bounds".
class TSpirometryGraphBase : public TJarnBaseListObject
{
public:
    // A new, empty curve of the named kind: "fixedspace" or "xy" (exact); any other name raises
    // EInvalidXML.
    static std::unique_ptr<TSpirometryGraphBase> FactoryCreate(const QString &name);

    // Reads the curve's tags from the day file up to and including "ENDANYGRAPH:".
    void ReadFromDIF(TTextFile &f);
    // Writes the curve's block of the day file.
    virtual void SaveToDIF(TTextFile &f) const = 0;
    virtual void AddNode(pugi::xml_node parent) const = 0;
    // Reads the kind's own element ("fixedspace" or "xy").
    virtual void ReadFromXML(const pugi::xml_node &element) = 0;
    int GetNumDataPoints() const { return static_cast<int>(FYVals.size()); }
    virtual float GetDataPointX(int i) const = 0;
    float GetDataPointY(int i) const;
    // The largest x (y) value, but never below 0.
    virtual float GetMaxX() const;
    float GetMaxY() const;
    virtual void SetNumDataPoints(int n) = 0;
    void SetDataPointY(int i, float y);
    virtual void SetDataPointX(int i, float x) = 0;
    virtual void Assign(const TSpirometryGraphBase &other) = 0;
    virtual QString GraphKind() const = 0;

protected:
    // Acts on one tag of the day file; a tag the kind does not know skips the rest of its line.
    virtual void ReadDIFTag(TTextFile &f, const QString &tag) = 0;
    void CheckIndex(int i) const;
    // Reads the "y" children of the element as the y values.
    void ReadYValues(const pugi::xml_node &values, const QString &invalidNodeMessage);

    std::vector<float> FYVals;
};

class TSpirometryGraphFixedSpacing : public TSpirometryGraphBase
{
public:
    float Spacing() const { return FSpacing; }
    float FirstX() const { return FFirstX; }
    void setSpacing(float value) { FSpacing = value; }
    void setFirstX(float value) { FFirstX = value; }

    void SaveToDIF(TTextFile &f) const override;
    void AddNode(pugi::xml_node parent) const override;
    void ReadFromXML(const pugi::xml_node &element) override;
    float GetDataPointX(int i) const override;
    float GetMaxX() const override;
    void SetNumDataPoints(int n) override;
    // The x values are evenly spaced: raises.
    void SetDataPointX(int i, float x) override;
    void Assign(const TSpirometryGraphBase &other) override;
    QString GraphKind() const override { return QStringLiteral("fixedspace"); }

protected:
    void ReadDIFTag(TTextFile &f, const QString &tag) override;

private:
    float FSpacing = 0;
    float FFirstX = 0;
};

class TSpirometryGraphXY : public TSpirometryGraphBase
{
public:
    void SaveToDIF(TTextFile &f) const override;
    void AddNode(pugi::xml_node parent) const override;
    void ReadFromXML(const pugi::xml_node &element) override;
    float GetDataPointX(int i) const override;
    void SetNumDataPoints(int n) override;
    void SetDataPointX(int i, float x) override;
    void Assign(const TSpirometryGraphBase &other) override;
    QString GraphKind() const override { return QStringLiteral("xy"); }

protected:
    void ReadDIFTag(TTextFile &f, const QString &tag) override;

private:
    // As many as the y values, except after reading an element whose lists differ in length.
    std::vector<float> FXVals;
};

class TSpirometryGraphReadOnly : public TJarnAccessListObject
{
public:
    explicit TSpirometryGraphReadOnly(TSpirometryGraphBase *base) : FBase(base) {}

    int NumDataPoints() const { return Curve().GetNumDataPoints(); }
    float getDataPointX(int i) const { return Curve().GetDataPointX(i); }
    float getDataPointY(int i) const { return Curve().GetDataPointY(i); }
    float MaxX() const { return Curve().GetMaxX(); }
    float MaxY() const { return Curve().GetMaxY(); }
    QString GraphKind() const { return Curve().GraphKind(); }
    // Same number of points and every x and y equal; the kinds need not agree.
    bool EqualTo(const TSpirometryGraphReadOnly &other) const;
    void AddNode(pugi::xml_node parent) const;
    void SaveToDIF(TTextFile &f) const { Curve().SaveToDIF(f); }
    void AssignFrom(const TJarnAccessListObject &source) override;
    // The curve itself; raises when a reader has not made one yet.
    const TSpirometryGraphBase &Curve() const;

protected:
    friend class TSpirometryGraphContainer;
    TSpirometryGraphBase &Curve();

    TSpirometryGraphBase *FBase;
};

class TSpirometryGraph : public TSpirometryGraphReadOnly
{
public:
    using TSpirometryGraphReadOnly::TSpirometryGraphReadOnly;

    void setNumDataPoints(int n);
    void setDataPointX(int i, float x);
    void setDataPointY(int i, float y);
    // The assignment alone, without an edit bracket.
    void Copy(const TSpirometryGraphReadOnly &other);
};

class TSpirometryGraphContainer
    : public TJarnContainerListObjectOf<TSpirometryGraphBase, TSpirometryGraphReadOnly, TSpirometryGraph>
{
public:
    // Views without a curve, for a reader that makes the curve.
    TSpirometryGraphContainer();
    // Views over the curve, which the container then owns.
    explicit TSpirometryGraphContainer(std::unique_ptr<TSpirometryGraphBase> curve);

    // Reads the curve from a "fvloop" or "vtgraph" element: its first child names the kind. The curve
    // is taken only when read in full; a fault raises EInvalidXML or a conversion error.
    void ReadFromXML(const pugi::xml_node &element);
    // Reads a curve block of the day file: lines are skipped in pairs up to the line that names the
    // kind, and the curve reads its tags. The container has a curve afterwards only when one was found.
    void ReadFromDIF(TTextFile &f);
    bool HasCurve() const { return FBase != nullptr; }
    // A new container with a new curve of the same kind assigned from the source.
    static std::unique_ptr<TSpirometryGraphContainer> CreateCopy(const TSpirometryGraphReadOnly &source);

private:
    void SetCurve(std::unique_ptr<TSpirometryGraphBase> curve);
};
