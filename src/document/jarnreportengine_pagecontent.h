#pragma once
// What a laid-out page holds: recorded picture segments and references to graphics, in page pixels,
// with the page's size and layout resolution beside them.
//
// A page records through QPainter onto QPicture segments. Activating a page again opens a new segment
// instead of replaying the old ones, so reopening costs nothing; a graphic split over several pages is
// referenced by each piece with that piece's clip, never copied. Graphs and the page printer record the
// same way, and one replay function (reportpainting.h) paints any of it onto any device.

#include <QColor>
#include <QFont>
#include <QPicture>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QPainter;

// A picture that a page places by reference: a graph, a watermark.
class TJarnReportGraphic
{
public:
    virtual ~TJarnReportGraphic() = default;
    // Its size in pixels of the device it was laid out for, and that device's resolution: a page of
    // another resolution places it at the same physical size.
    virtual QSize Size() const = 0;
    virtual double LayoutDpiX() const = 0;
    virtual double LayoutDpiY() const = 0;
    // Paints itself with its top-left corner at the painter's origin, one unit a pixel of its own. Only
    // what lies inside part must be painted; the painter clips away the rest.
    virtual void DrawPart(QPainter &painter, const QRect &part) const = 0;
};

// A QPicture recorded on a surface of the given size and resolution, as a graphic.
class TJarnReportPictureGraphic : public TJarnReportGraphic
{
public:
    TJarnReportPictureGraphic(const QPicture &picture, const QSize &size, double dpiX, double dpiY);
    QSize Size() const override { return FSize; }
    double LayoutDpiX() const override { return FDpiX; }
    double LayoutDpiY() const override { return FDpiY; }
    void DrawPart(QPainter &painter, const QRect &part) const override;
    const QPicture &Picture() const { return FPicture; }

private:
    QPicture FPicture;
    QSize FSize;
    double FDpiX;
    double FDpiY;
};

// A text a page writes, kept as text until the page is painted: recording it through QPainter would lay
// the text out (shape it) at once, which costs more than the rest of a layout pass, and a page is often
// laid out without ever being painted. Area is where it can paint, for skipping texts outside the clip.
struct TJarnReportPageText
{
    QPointF BaseLine;
    QString Text;
    QFont Font;
    QColor Color;
    QRect Area;
};

// One entry of a page: a recorded picture and then texts, placed at Offset, or a graphic stretched over
// Target. Clip, when not null, limits it (page pixels).
struct TJarnReportPageSegment
{
    QPicture Picture;
    std::vector<TJarnReportPageText> Texts;
    std::shared_ptr<const TJarnReportGraphic> Graphic;
    QPoint Offset;
    QRect Target;
    QRect Clip;

    // Where the segment can paint, in page pixels: its picture's bounds or its target, within its clip.
    QRect Bounds() const;
};

class TJarnReportPageContent
{
public:
    TJarnReportPageContent() = default;
    TJarnReportPageContent(const QSize &size, double dpiX, double dpiY);

    const QSize &Size() const { return FSize; }
    void setSize(const QSize &size) { FSize = size; }
    double DpiX() const { return FDpiX; }
    double DpiY() const { return FDpiY; }
    const std::vector<TJarnReportPageSegment> &Segments() const { return FSegments; }
    bool Empty() const { return FSegments.empty(); }

    // The texts are painted after the picture.
    void AddPicture(const QPicture &picture, const QRect &clip, std::vector<TJarnReportPageText> texts = {});
    void AddGraphic(std::shared_ptr<const TJarnReportGraphic> graphic, const QRect &target,
                    const QRect &clip);
    // Takes over the other content's segments, shifted by the offset (a printed page's body below its
    // header); pictures are shared, never copied.
    void Append(const TJarnReportPageContent &other, const QPoint &offset);

private:
    QSize FSize;
    double FDpiX = 96;
    double FDpiY = 96;
    std::vector<TJarnReportPageSegment> FSegments;
};
