#pragma once
// The layout check of graphs and report pages: every text painted on a recording device, boxed by a text
// measurer, must stay inside its frames and clear of every other text. A text's frames are the clip in
// force when it was painted, the innermost unfilled rectangle painted around the middle of its box (a
// cell of a table or of a scale) and the frame the caller names (a graph's own rectangle, a page). The
// same tolerance, LayoutTolerance device pixels, holds for every comparison. A printed page's own
// content is what it paints between its header and its footer.

#include "support_gui/recordingpaintdevice.h"

#include <QRectF>
#include <QStringList>

class IJarnReportTextMeasurer;
class TJarnReportPageContent;

// How far a text may reach past its frame or into another text, in device pixels.
constexpr qreal LayoutTolerance = 1;

// Where the text lies on the device when measured by the measurer: text that reads upwards lies above
// its position, and a text replayed enlarged is as much larger.
QRectF LaidOutTextBox(const TRecordingPaintDevice::TText &text, const IJarnReportTextMeasurer &measurer);

// One line per fault: a text that leaves a frame, two texts that overlap. Frame may be null.
QStringList LayoutFaults(const TRecordingPaintDevice &device, const IJarnReportTextMeasurer &measurer,
                         const QRectF &frame = QRectF());

// Whether anything was painted inside the body (a printed page's area between header and footer).
bool AnyContentIn(const TRecordingPaintDevice &device, const QRectF &body);

// Whether all the body holds is a key or a legend: symbols no larger than a centimetre and a half (a
// colour's square, a line's sample), each text labelling one at its left.
bool OnlyAKeyIn(const TRecordingPaintDevice &device, const IJarnReportTextMeasurer &measurer,
                const QRectF &body);

// The check over a laid-out page: a graph's texts stay within the graph's place on the page (the bands a
// graph replays in are clipped where the real fonts reach, so their clips say nothing), the page's own
// texts within their clips, and every text within the page. With a body (a printed page's area between
// header and footer), a page that paints nothing there, or nothing but a key or a legend, is a fault too.
QStringList PageLayoutFaults(const TJarnReportPageContent &content, const IJarnReportTextMeasurer &measurer,
                             const QRectF &body = QRectF());
