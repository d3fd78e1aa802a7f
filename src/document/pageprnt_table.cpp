// Table lines of the page printer: column formats, cell tokens, the friendly header and footer syntax,
// and the table line itself with its wrapped cells and borders.

#include "document/pageprnt.h"

#include <QFileInfo>
#include <QLocale>
#include <QPainter>

namespace {

// Widths read and write "." whatever the user's locale, in the shortest form that reads back the same.
QString WidthText(double width)
{
    // Format 'g' drops trailing zeros, so 50.80 is written as 50.8, and ParseFormat reads it back
    // in the same C locale.
    return QLocale::c().toString(width, 'g', 15);
}

// The inverse of the mark test in ParseFormat. Left alignment gets an explicit "<", so a rewritten
// format carries a mark on each column.
QChar MarkOf(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify:
        return QLatin1Char('>');
    case taCenter:
        return QLatin1Char('^');
    case taLeftJustify:
        break;
    }
    return QLatin1Char('<');
}

} // namespace

// Gives one column for each token of the format. ">50" is right-aligned and 50 wide; "^" alone is
// centred with the default width; "30" has no mark and keeps the alignment a new TColumn starts
// with. A minus sign stays in the width: WriteTableLine takes it to mean a column without borders.
std::vector<TPagePrinter::TColumn> TPagePrinter::ParseFormat(const QString &format) const
{
    std::vector<TColumn> columns;
    // Splitting an empty string yields one empty token, which would turn "no format" into one
    // column of default width.
    if (format.isEmpty())
        return columns;
    for (const QString &columnFormat : format.split(FTokenSeparator)) {
        TColumn column;
        QString width = columnFormat;
        if (!width.isEmpty()) {
            const QChar mark = width.at(0);
            if (mark == QLatin1Char('<') || mark == QLatin1Char('>') || mark == QLatin1Char('^')) {
                column.Alignment = mark == QLatin1Char('>')   ? taRightJustify
                                   : mark == QLatin1Char('^') ? taCenter
                                                              : taLeftJustify;
                width.remove(0, 1);
            }
        }
        bool ok = false;
        const double value = QLocale::c().toDouble(width.trimmed(), &ok);
        // An empty or unreadable width is no error; the column falls back to the default width.
        column.Width = ok ? value : FDefaultColWidth;
        columns.push_back(column);
    }
    return columns;
}

// A factor of 1 leaves the widths alone, but the round trip through ParseFormat writes out the
// marks and default widths that the caller left out.
QString TPagePrinter::NormaliseFormat(const QString &format) const
{
    return ConvertFormatWidths(format, 1);
}

// Multiplies each width and keeps the alignment: with a factor of 25.4, ">2" becomes ">50.8". The
// sign survives a positive factor, so columns without borders stay that way.
QString TPagePrinter::ConvertFormatWidths(const QString &format, double factor) const
{
    QStringList specifications;
    for (const TColumn &column : ParseFormat(format))
        specifications << MarkOf(column.Alignment) + WidthText(column.Width * factor);
    return specifications.join(FTokenSeparator);
}

QString TPagePrinter::ExpandTokens(const QString &text) const
{
    QString expanded = text;
    expanded.replace(QStringLiteral("{$LINE}"), QString::number(FLineNumber));
    expanded.replace(QStringLiteral("{$PAGE}"), QString::number(FPageNumber));
    expanded.replace(QStringLiteral("{$DATE}"), FormatDateTime(QStringLiteral("dd/mm/yyyy"), Now()));
    expanded.replace(QStringLiteral("{$TIME}"), FormatDateTime(QStringLiteral("hh:nn:ss"), Now()));
    // The title goes in last, so a token spelled inside the title is printed as it stands.
    expanded.replace(QStringLiteral("{$TITLE}"), Title());
    return expanded;
}

// Splits one friendly string into cell texts and a matching table format. With a printable width
// of 180, "&lLeft&rPage &p" gives the cells "Left" and "Page {$PAGE}" and two columns, left and
// right, each 90 wide. Date, time and file name are filled in here, while title and page stay
// tokens for ExpandTokens.
void TPagePrinter::ApplyFriendly(const QString &friendly, QString &text, QString &format) const
{
    QString columnText;
    QStringList marks;
    // Read once, so that a date and a time in the same string belong to the same moment.
    const TDateTime now = Now();
    for (qsizetype i = 0; i < friendly.size(); ++i) {
        const QChar c = friendly.at(i);
        if (c != QLatin1Char('&')) {
            columnText += c;
            continue;
        }
        // Steps over the code letter as well. A "&" at the very end yields a null code, which
        // takes the default branch.
        const QChar code = ++i < friendly.size() ? friendly.at(i) : QChar();
        QString codeText;
        QString mark;
        switch (code.unicode()) {
        case '&':
            codeText = QStringLiteral("&");
            break;
        case 'D':
            codeText = FormatDateTime(QStringLiteral("d mmmm yyyy"), now);
            break;
        case 'd':
            codeText = FormatDateTime(QStringLiteral("dd/mm/yyyy"), now);
            break;
        case 'T':
            codeText = FormatDateTime(QStringLiteral("hh:nn:ss"), now);
            break;
        case 't':
            codeText = FormatDateTime(QStringLiteral("hh:nn"), now);
            break;
        case 'F':
            codeText = FFileName;
            break;
        case 'f':
            codeText = QFileInfo(FFileName).fileName();
            break;
        // Title and page number stay tokens, since the page number differs from page to page.
        case 'i':
            codeText = QStringLiteral("{$TITLE}");
            break;
        case 'p':
            codeText = QStringLiteral("{$PAGE}");
            break;
        case 'l':
            mark = QStringLiteral("<");
            break;
        case 'c':
            mark = QStringLiteral("^");
            break;
        case 'r':
            mark = QStringLiteral(">");
            break;
        default:
            break;
        }
        if (!mark.isEmpty()) {
            // Text in front of the first mark becomes a left column of its own: "Draft&cTitle"
            // gives the marks "<" and "^" and two cells.
            if (!columnText.isEmpty()) {
                if (marks.isEmpty())
                    marks << QStringLiteral("<");
                columnText += FTokenSeparator;
            }
            marks << mark;
        } else {
            // An unknown code, or one whose value is empty such as an unset file name, leaves a
            // single space.
            columnText += codeText.isEmpty() ? QStringLiteral(" ") : codeText;
        }
    }
    // Text without marks is one left column over the whole width. This also keeps the division
    // below from dividing by zero.
    if (marks.isEmpty())
        marks << QStringLiteral("<");
    const QString width = FormatFixed(PrintableWidth() / marks.size(), 2).trimmed();
    for (QString &mark : marks)
        mark += width;
    text = columnText;
    format = NormaliseFormat(marks.join(FTokenSeparator));
}

// Overwrites FHeader and FHeaderFormat, so values set there earlier are lost. Column widths come
// from the printable width at the time of the call.
void TPagePrinter::setFriendlyHeader(const QString &value)
{
    FFriendlyHeader = value;
    ApplyFriendly(value, FHeader, FHeaderFormat);
}

void TPagePrinter::setFriendlyFooter(const QString &value)
{
    FFriendlyFooter = value;
    ApplyFriendly(value, FFooter, FFooterFormat);
}

// How far above the text the top of a cell lies, taken from the font's external leading. A leading
// of 6 pixels gives 3, 6, 9 or 12 from half to double spacing.
int TPagePrinter::BorderAllowance()
{
    const int leading = FMeasurer->ExternalLeading(Canvas().font());
    switch (FLineSpacing) {
    case lsHalfSpace:
        return leading / 2;
    case lsSingleSpace:
        return leading;
    case lsSingleAndAHalf:
        return RoundInt(1.5L * leading);
    case lsDoubleSpace:
        return 2 * leading;
    }
    return leading;
}

// Draws both sides one printed line high, so a wrapped cell gets its sides piece by piece. The
// integer division makes the pen 4 pixels wide at 600 dpi and 0 below 300 dpi, which Qt draws as
// one pixel. The pen stays on the canvas; callers set their own afterwards.
void TPagePrinter::DrawCellSides(int x, int width, int top)
{
    QPainter &canvas = Canvas();
    canvas.setPen(QPen(Qt::black, (PixelsPerInchX() / 300) * 2));
    canvas.drawLine(x, top, x, top + FLineSpace);
    canvas.drawLine(x + width, top, x + width, top + FLineSpace);
}

// Prints one table line in as many passes as its longest wrapped cell needs. Each pass prints one
// piece of each column and leaves the rest in cells; the passes end when no column has text left.
// The bottom border follows the last pass.
void TPagePrinter::WriteTableLine(const QString &line)
{
    const std::vector<TColumn> columns = ParseFormat(FTableFormat);
    QStringList cells = line.split(FTokenSeparator);
    // Missing cells count as empty, so each column index below is valid. Cells beyond the last
    // column are ignored.
    while (cells.size() < static_cast<qsizetype>(columns.size()))
        cells << QString();
    const int inset = (PixelsPerInchX() / 300) * 6;
    // A divisor for file output, so it must not be zero.
    const int space = std::max(1, TextWidth(QStringLiteral(" ")));
    // A page break inside the line makes a new canvas: it is asked for afresh at every use.
    const QPen savedPen = Canvas().pen();
    const QPen horizontalPen(Qt::black, (PixelsPerInchY() / 300) * 2);
    bool firstBorder = FTableGrid;
    bool pending = false;
    do {
        int x = LeftOffset();
        pending = false;
        for (size_t c = 0; c < columns.size(); ++c) {
            const TColumn &column = columns[c];
            // The sign only switches borders off; the column still takes up its full width.
            const int width = MeasureUnitsToPixelsH(std::abs(column.Width));
            const bool borders = FTableGrid && column.Width >= 0;
            QString text = cells[static_cast<qsizetype>(c)];
            // The whole text is expanded in the first pass, so a page token in a wrapped cell
            // keeps that pass's number even if the cell runs on to the next page.
            if (text.contains(QStringLiteral("{$")))
                text = ExpandTokens(text);
            QString piece;
            if (FWordWrap) {
                QString remainder = text;
                if (!remainder.isEmpty())
                    piece = TakePiece(remainder, width, false);
                // A line feed ends the piece; what follows it goes on the next printed line of the cell.
                if (const qsizetype feed = piece.indexOf(QLatin1Char('\n')); feed >= 0) {
                    // With the piece "ab\ncd" and the remainder "ef", "ab" is printed now and "cd
                    // ef" waits for the next pass.
                    const QString after = piece.mid(feed + 1);
                    piece.truncate(feed);
                    if (!after.isEmpty())
                        remainder = remainder.isEmpty() ? after : after + QLatin1Char(' ') + remainder;
                }
                cells[static_cast<qsizetype>(c)] = remainder;
                pending = pending || !remainder.isEmpty();
            } else {
                // Without wrapping the text is fitted to the width and nothing is carried over, so
                // pending stays false and there is a single pass.
                piece = FitText(text, width);
                cells[static_cast<qsizetype>(c)].clear();
            }
            const int textWidth = TextWidth(piece);
            int offset = 0;
            if (column.Alignment == taRightJustify)
                offset = width - textWidth;
            else if (column.Alignment == taCenter)
                offset = (width - textWidth) / 2;
            // The inset keeps text off the border only where there is room for it. With a width of
            // 200 and an inset of 12, right-aligned text of 100 moves from 100 to 88, while text
            // of 195 is not moved.
            if (textWidth < width - inset) {
                if (column.Alignment == taRightJustify)
                    offset -= inset;
                else if (column.Alignment == taLeftJustify)
                    offset += inset;
            }
            // In a file the offsets become spaces. With a space 10 wide, a width of 200, an offset
            // of 88 and text of 100, 8 spaces go before and 1 after. Text wider than its column
            // would give negative counts, hence the lower limit of 0.
            if (FPrintingToFile) {
                WriteToFile(QString(std::max(0, offset / space), QLatin1Char(' ')) + piece +
                            QString(std::max(0, (width - offset - textWidth) / space), QLatin1Char(' ')));
            } else if (!piece.isEmpty()) {
                // The cell before may have left a border pen on the canvas.
                Canvas().setPen(savedPen);
                TextOut(x + offset, TopOffset() + FCurrentY, piece);
            }
            if (borders && !FPrintingToFile) {
                const int top = TopOffset() + FCurrentY - BorderAllowance();
                DrawCellSides(x, width, top);
                if (firstBorder) {
                    Canvas().setPen(horizontalPen);
                    Canvas().drawLine(x, top, x + width, top);
                }
            }
            x += width;
        }
        firstBorder = false;
        if (pending)
            NewLine();
    } while (pending);
    // The last pass has not called NewLine, so FCurrentY still belongs to the last printed row and
    // the bottom line lands beneath it.
    if (FTableGrid && !FPrintingToFile) {
        const int top = TopOffset() + FCurrentY - BorderAllowance();
        int x = LeftOffset();
        for (const TColumn &column : columns) {
            const int width = MeasureUnitsToPixelsH(std::abs(column.Width));
            if (column.Width >= 0) {
                // Set for each column, because DrawCellSides leaves its own pen behind.
                Canvas().setPen(horizontalPen);
                Canvas().drawLine(x, top + FLineSpace, x + width, top + FLineSpace);
                DrawCellSides(x, width, top);
            }
            x += width;
        }
    }
    Canvas().setPen(savedPen);
    // A header or footer line painted on a page does not move the current position here; in a file
    // the line is ended in either case.
    if (!FWritingHeaderFooter || FPrintingToFile)
        NewLine();
}
