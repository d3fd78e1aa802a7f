// The mutation table: one value of a check's expected values changed beyond its tolerance gives exactly
// one message, with its prefix, and "Test failed"; changed within its tolerance it still passes; and each
// count event of the checks that count is told once.
#include "clinicscripts.h"

#include <QRegularExpression>

#include <functional>

namespace {

using TChange = std::function<void(TLayout &)>;

// Gives a reference into the layout itself, so assigning through it edits the layout that Check
// later gets as bytes. Line and item both count from 0. Use the reference before the line's list
// is changed again, as appending or removing items can move them.
QString &Item(TLayout &layout, int line, int item)
{
    // A line number past the end throws here through at(); a negative one does too, since the cast
    // turns it into a huge index.
    QStringList &items = layout.Lines.at(static_cast<size_t>(line)).Items;
    // QStringList checks its index by an assertion that release builds leave out, so a place past
    // the end of the line is refused here by an exception. An item equal to the size is refused
    // too: new items come from AppendItem.
    if (item >= items.size())
        throw std::out_of_range("the layout has no such item");
    return items[item];
}

// The real at the place plus delta.
TChange Plus(int line, int item, double delta)
{
    // The lambda runs only when Mutated calls it, long after this function has returned, so it
    // must hold its own copies of the place and delta. The other makers of changes capture by
    // value for the same reason.
    return [=](TLayout &layout) {
        QString &text = Item(layout, line, item);
        text = RealText(text.toDouble() + delta);
    };
}

// The integer at the place plus delta.
TChange PlusInteger(int line, int item, int delta)
{
    return [=](TLayout &layout) {
        QString &text = Item(layout, line, item);
        // Only this one integer moves, with no carry into its neighbours. Adding 5 to a minute of
        // 10 gives 15, but adding it to 58 would give 63, so the table has to choose places where
        // the date stays possible.
        text = QString::number(text.toInt() + delta);
    };
}

// The date-time of six integers, or the time of three, at the place plus some seconds.
TChange PlusSeconds(int line, int item, int seconds)
{
    // Unlike PlusInteger, this is for a date or time that sits in a single item, and here seconds
    // do carry into minutes, hours and days.
    return [=](TLayout &layout) {
        QString &text = Item(layout, line, item);
        QList<int> parts;
        // Taking just the runs of digits makes the separators irrelevant: "01/04/2024 08:00:00"
        // gives 1, 4, 2024, 8, 0, 0.
        for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("\\d+")).globalMatch(text))
            parts << m.captured().toInt();
        if (parts.size() == 6) {
            // The text has the day first and EncodeDateTime wants the year first, hence the order
            // 2, 1, 0 for the date parts.
            const double value =
                EncodeDateTime(parts[2], parts[1], parts[0], parts[3], parts[4], parts[5], 0);
            // The sum is made on the date-time number, so 300 seconds take 12:40 to 12:45, as the
            // extreme reading in the table below shows.
            text = SixIntegerDateTime(value + seconds * OneSecond);
        } else {
            // Every count other than six is taken as hours, minutes and seconds, so the item must
            // hold at least three numbers. With 120 seconds, 08:00:00 becomes 08:02:00.
            text = ThreeIntegerTime(EncodeTime(parts[0], parts[1], parts[2], 0) + seconds * OneSecond);
        }
    };
}

// "Yes" and "No" swapped; "Not Sure" becomes "Yes".
TChange Flip(int line, int item)
{
    return [=](TLayout &layout) {
        QString &text = Item(layout, line, item);
        // The result is one of the two words whatever stood there, so the check gets as far as
        // comparing it and does not end on an unreadable token.
        text = text == QLatin1String("Yes") ? QStringLiteral("No") : QStringLiteral("Yes");
    };
}

// The text is captured as a copy although it comes in by reference; the callers pass temporaries
// that are gone when the change runs.
TChange Replace(int line, int item, const QString &with)
{
    // The text goes in exactly as given. The QUALITY case relies on this: its trailing blank is
    // the whole difference between the value found and the correct one.
    return [=](TLayout &layout) { Item(layout, line, item) = with; };
}

// Makes a line one value longer than the check calculates. It works on the list directly, because
// Item refuses the place just past the end.
TChange AppendItem(int line, const QString &item)
{
    return [=](TLayout &layout) { layout.Lines.at(static_cast<size_t>(line)).Items << item; };
}

// Keeps the first count items of the line.
TChange KeepItems(int line, int count)
{
    return [=](TLayout &layout) {
        QStringList &items = layout.Lines.at(static_cast<size_t>(line)).Items;
        // A count larger than the list keeps the whole line, so such a change would alter nothing.
        items = items.mid(0, count);
    };
}

TChange DropLastItem(int line)
{
    // The line must have an item to remove; removeLast may not be called on an empty list.
    return [=](TLayout &layout) { layout.Lines.at(static_cast<size_t>(line)).Items.removeLast(); };
}

TChange AddLine(const QString &text)
{
    // Adds a line of one item after the last. An empty text still adds a line, and the sleeping
    // lengths count it as one more day.
    return [=](TLayout &layout) { layout.Add({text}); };
}

TChange DropLastLine()
{
    // The layout must have at least one line, as pop_back on an empty container is undefined.
    return [](TLayout &layout) { layout.Lines.pop_back(); };
}

// Ties the changes to the scripts: each case names a check by its script word, edits that check's
// agreeing layout in one place and looks at the messages that come back.
class MutationTest : public TClinicScripts
{
protected:
    QStringList Mutated(const char *word, const TChange &change)
    {
        // The change edits this local copy, so every case starts again from the layout that agrees
        // with the record.
        TLayout layout = Layout(QLatin1String(word));
        change(layout);
        // The messages end with the verdict when the check runs through. An error that ends the
        // line gives its own message and no verdict, so the callers' exact counts also catch a
        // change that made the file unreadable.
        return Check(QLatin1String(word), layout.Bytes());
    }
};

// One row of the table: a check, a single edit of its expected values and the message this edit
// has to cause.
struct TMutation
{
    const char *word;
    // Held as a function so that rows with quite different edits fit one table; nothing is edited
    // until the row's turn comes.
    TChange change;
    // The one message expected: its beginning, which "Value found " follows, or (whole) all of it.
    const char *message;
    // Set for rows whose values are written out in full. Left false, only the beginning is
    // compared and the calculated numbers after it stay open.
    bool whole = false;
};

// The blank at each end belongs to the message. After "incorrect a value " it makes two blanks in
// a row, and both must be there for the beginning to match.
const char *const FirstComplex = " for complex 04/03/2024 - 15/03/2024. ";

} // namespace

// One value per check changed beyond its tolerance: one message naming it, and the check fails.
TEST_F(MutationTest, AChangedValueIsTheOneMessage)
{
    const QString complexA = QStringLiteral("Error: incorrect a value ") + QLatin1String(FirstComplex);
    const QString coefficient =
        QStringLiteral("Error: Incorrect value for coefficient 2 of a minus b") + QLatin1String(FirstComplex);
    // The table keeps bare pointers into these two arrays, so they need names and must live as
    // long as the table. A pointer from a temporary toLatin1() would dangle.
    const QByteArray a = complexA.toLatin1(), c = coefficient.toLatin1();
    const TMutation mutations[] = {
        {"MILLERCORRECT", Plus(0, 0, 0.01), "Error: Incorrect value at 04/03/2024 06. "},
        {"NUMBERPREFERENCE", Plus(0, 0, 0.2), "Error: Ones number preference for digit 0. "},
        {"NUMBERPREFERENCE", Plus(17, 0, -0.2), "Error: Tens number preference for digit 7. "},
        {"AVERAGEHOUR", Plus(5, 4, 0.01),
         "Error: Incorrect Average PEF between 08:30 and 10:30 for work shift. "},
        {"AVERAGEHOUR", PlusInteger(9, 1, 1), "Error: Incorrect mode start work time for afternoon shift. "},
        {"AVERAGEHOURAREAS", Plus(1, 3, 0.01), "Error: Incorrect Area for 06:30 and 08:30 for work shift. "},
        {"AVERAGEHOURAREAS", Plus(0, 11, 0.01), "Error: Incorrect Area for 22:30 and 24:30 for rest shift. "},
        {"AVERAGEHOURAREAS", Plus(8, 0, 0.01), "Error: Incorrect total area between night and rest."},
        {"AVERAGEHOURAREAS", Plus(6, 4, 0.01),
         "Error: Incorrect Area between day and rest  for 06:30 and 08:30."},
        {"AVERAGEHOURFROMWAKING", Plus(1, 0, 0.01),
         "Error: Incorrect Average PEF from waking between 2 and 4 hours for rest shift. "},
        {"AVERAGEHOURFROMWAKING", Replace(1, 0, QStringLiteral("0")),
         "Error: Incorrect PEF count from waking between 2 and 4 hours for rest shift. "},
        {"AVERAGEHOURFROMWAKINGAREAS", Plus(0, 1, 0.01),
         "Error: Incorrect Area from waking between 2 and 4 hours for rest shift. "},
        {"AVERAGEHOURFROMWAKINGAREAS", Plus(5, 0, 0.01),
         "Error: Incorrect Total Area Difference from waking for work shift. "},
        {"AVERAGEHOURFROMWAKINGAREAS", Plus(6, 3, 0.01),
         "Error: Incorrect Area difference from waking for day shift. "},
        {"AVERAGEBYDAYOFPERIOD", Plus(0, 1, 0.01), "Error: Incorrect average PEF for day 0 in rest shift. "},
        {"AVERAGEBYDAYOFPERIOD", PlusInteger(5, 0, 1),
         "Error: Incorrect number of days used to make average for day 0 in work shift. "},
        {"DIURNALVARIATION", Plus(0, 0, 0.01),
         "Error: Diurnal variation by predicted PEF incorrect for day 0. "},
        {"DIURNALVARIATION", Plus(35, 0, 0.01), "Error: min whole record DV by predicted PEF incorrect. "},
        {"DIURNALVARIATION", Plus(46, 2, 0.01), "Error: max night shift DV by whole record mean incorrect. "},
        {"QUALITY", Flip(0, 0), "Error: Quality incorrect. Value found -1, correct value 0.", true},
        {"QUALITY", Replace(1, 0, QStringLiteral("31/03/2024 - 31/03/2024 ")),
         "Error: Incorrect day with less than 4 readings. Value found 31/03/2024 - 31/03/2024, correct value "
         "31/03/2024 - 31/03/2024 .",
         true},
        {"QUALITY", Replace(2, 0, QStringLiteral("x")),
         "Error: Incorrect complex with a working period of less than 3 days. "},
        {"TELVO2SCORE", Plus(2, 0, 0.01), a.constData()},
        {"TELVO2SCORE", Plus(12, 2, 0.002), c.constData()},
        {"TELVO2SCORE", Replace(1, 0, QStringLiteral("16/03/2024")),
         "Error: Incorrect ending period for complex 04/03/2024 - 15/03/2024. Value found 15/03/2024 00:00, "
         "correct value 16/03/2024 00:00.",
         true},
        {"AVWORKREST", Plus(1, 0, 0.01), "Error: Incorrect value of whole record mean rest PEF. "},
        {"WAKINGREADING", Plus(1, 2, 0.01), "Error: Incorrect value of waking PEF for 05/03/2024 06:00. "},
        {"WAKINGREADING", Flip(1, 0),
         "Error: Incorrect value of waking reading exists for 05/03/2024 06:00. Value found -1, correct "
         "value 0.",
         true},
        {"INTERPRETATIONMESSAGE", PlusInteger(0, 6, 1),
         "Error: Incorrect type for message on 05/04/2024 08:10. "},
        {"INTERPRETATIONMESSAGE", PlusInteger(0, 5, 1),
         "Error: Incorrect sequence for message on 05/04/2024 08:10. "},
        {"INTERPRETATIONMESSAGE", PlusInteger(0, 4, 5), "Error: Incorrect start date for message. "},
        {"INTERPRETATION", PlusInteger(1, 4, 5), "Error: Incorrect period start date / time. "},
        {"INTERPRETATION", PlusInteger(3, 9, -5), "Error: Incorrect period end date / time. "},
        {"INTERPRETATION", PlusInteger(10, 6, 1), "Error: Incorrect type for message on 05/04/2024 08:10. "},
        {"252", Plus(0, 1, 0.01), "Error: Incorrect min for 0. "},
        {"252", PlusInteger(14, 0, 1),
         "Error: Incorrect type of shift for 14. Value found 3, correct value 4.", true},
        {"WORKEXPOSURE", PlusInteger(0, 4, 5), "Error: Incorrect start time for Bakery. "},
        {"WORKEXPOSURE", PlusInteger(19, 8, 1), "Error: Incorrect end time for Flour store. "},
        {"DAYEXCLUDE", PlusInteger(16, 0, 2), "Error: Incorrect number of readings for day 16. "},
        {"EXTREMEREADINGS", Plus(0, 0, 0.01), "Error: Incorrect Whole record meanValue found "},
        {"EXTREMEREADINGS", Plus(0, 2, -0.01), "Error: Incorrect upper conidence limitValue found "},
        {"EXTREMEREADINGS", PlusSeconds(2, 0, 300),
         "Error: Incorrect Date / Time of extreme reading. Value found 28/03/2024 12:40, correct value "
         "28/03/2024 12:45.",
         true},
        {"HOURLYERRORBARS", Plus(0, 3, 0.01), "Error: Incorrect 4th rest mean. "},
        {"HOURLYERRORBARS", Plus(7, 11, 0.01), "Error: Incorrect 12th work upper limit. "},
        {"HOURLYFROMWAKINGERRORBARS", Plus(5, 1, 0.01),
         "Error: Incorrect 2nd work Standard error of the mean. "},
        {"HOURLYFROMWAKINGERRORBARS", Plus(2, 2, 0.01), "Error: Incorrect 3rd rest lower limit. "},
        {"SLEEPINGLENGTHS", PlusSeconds(0, 0, 120), "Error: Incorrect time sleeping on 1st day. "},
        {"SLEEPINGLENGTHS", PlusSeconds(21, 0, -120), "Error: Incorrect time sleeping on 22nd day. "},
        {"WORKINGLENGTHS", PlusSeconds(0, 0, 120),
         "Error: Incorrect time working on 1st day. Value found 30/12/1899 08:00, correct value 30/12/1899 "
         "08:02.",
         true},
        {"TIMEPOINT", Plus(0, 0, 0.01),
         "Error: incorrect estimated pooled standard deviation for One Way Anova. "},
        {"TIMEPOINT", PlusInteger(0, 1, 1), "Error: incorrect dof for one way anova. "},
        {"TIMEPOINT", Plus(1, 0, 0.01),
         "Error: incorrect T Distribution Probability in timepoint calculations. "},
        {"TIMEPOINT", Plus(1, 2, 0.01), "Error: incorrect required drop in timepoint calculations. "},
        {"TIMEPOINT", Flip(2, 5),
         "Error: incorrect significant drop  at point 5 in timepoint calculations. "},
        {"TIMEPOINTFROMWAKING", Plus(1, 1, 0.01),
         "Error: incorrect T Distribution Statistic in timepoint from waking calculations. "},
        {"TIMEPOINTFROMWAKING", Flip(2, 1),
         "Error: incorrect significant drop  at point 1 in timepoint from waking calculations. "},
        {"TIMEPOINTV2", Plus(1, 1, 0.01),
         "Error: incorrect T Distribution Statistic in timepoint calculations. "},
        {"TIMEPOINTV2", Plus(2, 3, 0.01),
         "Error: incorrect required drop to be significant at point 3 in timepoint version 2 calculations. "},
        {"TIMEPOINTV2", Flip(3, 11),
         "Error: incorrect significant drop  at point 11 in timepoint calculations. "},
        {"TIMEPOINTV2FROMWAKING", Plus(0, 0, 0.01),
         "Error: incorrect estimated pooled standard deviation for One Way Anova. "},
        {"TIMEPOINTV2FROMWAKING", Plus(1, 0, 0.01),
         "Error: incorrect T Distribution Probability in timepoint from waking calculations. "},
        {"TIMEPOINTV2FROMWAKING", Plus(2, 1, 0.01),
         "Error: incorrect required drop to be significant at point 1 in timepoint version 2 from waking "
         "calculations. "},
        {"TIMEPOINTV2FROMWAKING", Flip(3, 2),
         "Error: incorrect significant drop  at point 2 in timepoint version 2 from waking calculations. "},
    };
    QStringList words;
    for (const TMutation &m : mutations) {
        const QStringList messages = Mutated(m.word, m.change);
        words << QLatin1String(m.word);
        // One message and the verdict. This has to be an ASSERT, since the lines below index both
        // entries and a shorter list must stop the test first.
        ASSERT_EQ(messages.size(), 2) << m.word << " " << m.message << "\n"
                                      << messages.join('\n').toStdString();
        if (m.whole)
            EXPECT_EQ(messages[0], QLatin1String(m.message)) << m.word;
        else
            EXPECT_TRUE(messages[0].startsWith(QLatin1String(m.message) + QStringLiteral("Value found ")) ||
                        messages[0].startsWith(QLatin1String(m.message)))
                << m.word << "\n"
                << messages[0].toStdString();
        EXPECT_EQ(messages[1], QStringLiteral("Test failed")) << m.word;
    }
    // Checks with several rows count once from here on.
    words.removeDuplicates();
    // Guards the coverage of the table: it fails when the last row of a check is removed, and has
    // to be raised when a row for a new check is added.
    EXPECT_EQ(words.size(), 26);
}

// Within its tolerance a changed value still agrees: 0.001 for reals, 0.1 for the digit shares, three
// minutes for the dates of days, one minute for lengths, three seconds for the dates of complexes.
TEST_F(MutationTest, WithinToleranceStillPasses)
{
    // Each change lies just inside its limit: 0.0009 of 0.001, 170 seconds of 180, 55 of 60, two
    // minutes of three. The last row drops one trailing difference and passes, while cutting the
    // same line to two items in the next test is an error, so only differences without an area may
    // be left out.
    const std::pair<const char *, TChange> changes[] = {
        {"MILLERCORRECT", Plus(0, 0, 0.0009)},
        {"NUMBERPREFERENCE", Plus(0, 0, -0.05)},
        {"AVERAGEHOURAREAS", Plus(5, 0, -0.0009)},
        {"TELVO2SCORE", Replace(0, 0, QStringLiteral("04/03/2024 0:00:02"))},
        {"TELVO2SCORE", Plus(12, 2, 0.0009)},
        {"EXTREMEREADINGS", PlusSeconds(1, 0, 170)},
        {"INTERPRETATION", PlusInteger(1, 4, 2)},
        {"WORKEXPOSURE", PlusInteger(0, 9, 2)},
        {"SLEEPINGLENGTHS", PlusSeconds(0, 0, 55)},
        {"TIMEPOINTV2FROMWAKING", Plus(2, 0, 0.0009)},
        // Differences that hold no area need no value.
        {"AVERAGEHOURFROMWAKINGAREAS", DropLastItem(5)},
    };
    // The verdict must be the only message, which also rules out a difference that is told without
    // failing the check.
    for (const auto &[word, change] : changes)
        EXPECT_EQ(Mutated(word, change), QStringList{QStringLiteral("Test successful")}) << word;
}

// Each count event once: too many or too few lines, areas, differences and tokens.
TEST_F(MutationTest, CountEventsAreToldOnce)
{
    // The %1 stays open until arg() fills in the count, so the same text serves as the pattern for
    // the opposite message.
    const QString lessDrops = QStringLiteral(
        "There are less drop comparisons calculated than the correct number in the timepoint from waking "
        "calculations. Number calculated: %1");
    // replace() edits in place, so it works on a copy and leaves the "less" text whole. The word
    // occurs once in the text.
    const QString moreDrops = QString(lessDrops).replace(QStringLiteral("less"), QStringLiteral("more"));
    // The messages tell the number calculated, which an edit of the expected file cannot change.
    // The unchanged layout agrees with the calculation, so its item count is that number. If it
    // were 12, thirteen expected items would give "less" and eleven "more", both with 12.
    const int drops = static_cast<int>(Layout(QStringLiteral("TIMEPOINTFROMWAKING")).Lines[2].Items.size());
    const QString v2 =
        QStringLiteral(" calculated than the correct number in the timepoint version 2 from waking "
                       "calculations. Number calculated: ");
    const TLayout &v2Layout = Layout(QStringLiteral("TIMEPOINTV2FROMWAKING"));
    const QString required = QString::number(v2Layout.Lines[2].Items.size());
    const QString compared = QString::number(v2Layout.Lines[3].Items.size());
    // The wording is seen from the calculation: "Missing", "Too few" and "less" come when the file
    // holds more than was calculated, "Extra", "Too many" and "more" when it holds fewer.
    const struct
    {
        const char *word;
        TChange change;
        // A QString rather than the bare pointer of TMutation, because some of these texts are put
        // together at run time with a count.
        QString message;
    } cases[] = {
        {"EXTREMEREADINGS", AddLine(QStringLiteral("01/04/2024 08:00:00")),
         QStringLiteral(" Missing extreme reading")},
        {"EXTREMEREADINGS", DropLastLine(), QStringLiteral(" Extra extreme reading")},
        {"SLEEPINGLENGTHS", AddLine(QStringLiteral("07:00:00")), QStringLiteral(" Missing day")},
        {"SLEEPINGLENGTHS", AddLine(QString()), QStringLiteral(" Missing day")},
        {"WORKINGLENGTHS", DropLastLine(), QStringLiteral(" Extra day")},
        {"AVERAGEHOURFROMWAKINGAREAS", AppendItem(0, QStringLiteral("1.0")),
         QStringLiteral("Error: Too few areas under the Pef by time from waking graph for rest shift.")},
        {"AVERAGEHOURFROMWAKINGAREAS", DropLastItem(4),
         QStringLiteral("Error: Too many areas under the Pef by time from waking graph for night shift.")},
        {"AVERAGEHOURFROMWAKINGAREAS", AppendItem(7, QStringLiteral("0")),
         QStringLiteral(
             "Error: Too few area differences under the Pef by time from waking graph for afternoon "
             "shift.")},
        {"AVERAGEHOURFROMWAKINGAREAS", KeepItems(5, 2),
         QStringLiteral(
             "Error: Too many area differences under the Pef by time from waking graph for work shift.")},
        {"TIMEPOINTFROMWAKING", AppendItem(2, QStringLiteral("Yes")), lessDrops.arg(drops)},
        {"TIMEPOINTFROMWAKING", DropLastItem(2), moreDrops.arg(drops)},
        {"TIMEPOINTV2FROMWAKING", AppendItem(2, QStringLiteral("1.5")),
         QStringLiteral("There are less required drop values") + v2 + required},
        {"TIMEPOINTV2FROMWAKING", DropLastItem(2),
         QStringLiteral("There are more required drop values") + v2 + required},
        {"TIMEPOINTV2FROMWAKING", AppendItem(3, QStringLiteral("No")),
         QStringLiteral("There are less drop comparisons") + v2 + compared},
        {"TIMEPOINTV2FROMWAKING", DropLastItem(3),
         QStringLiteral("There are more drop comparisons") + v2 + compared},
    };
    // The whole list is compared, so a surplus or lacking value must be told once and may not
    // cause further messages about the values beside it.
    for (const auto &c : cases)
        EXPECT_EQ(Mutated(c.word, c.change), QStringList({c.message, QStringLiteral("Test failed")}))
            << c.word;
}
