/*
 * Checks how date, time and page fields in a text are replaced, and that the report exceptions
 * share a common base.
 */
#include "document/jarnreportengine_exceptions.h"
#include "testdrawer.h"

#include <gtest/gtest.h>

namespace {

TEST(LogicalFields, DateAndTimeEverywhereTheyStand)
{
    // A day and month that differ show the order, single digits show the zero padding, and the 59
    // seconds show that the time is cut to minutes and not rounded up.
    const TDateTime now = EncodeDateTime(2024, 3, 7, 9, 5, 59, 0);
    EXPECT_EQ(ExpandDateTimeFields("Printed {$DATE} at {$TIME}, {$DATE}", now),
              "Printed 07/03/2024 at 09:05, 07/03/2024");
    EXPECT_EQ(ExpandDateTimeFields("{$date} {$PG}", now), "{$date} {$PG}")
        << "case-sensitive; no page fields";
}

TEST(LogicalFields, PageFieldsTakeTheCountFirst)
{
    EXPECT_EQ(ExpandPageFields("Page {$PG} of {$PGC}", 3, 5), "Page 3 of 5");
    // Page 12 of 40, with the count placed first: 40 and 12 join to 4012.
    EXPECT_EQ(ExpandPageFields("{$PGC}{$PG}", 12, 40), "4012");
}

TEST(LogicalFields, TheDrawerFillsInDateAndTimeButNotPages)
{
    auto drawer = TTestDrawer::Screen(100, 100);
    // Takes the current date, so only the unchanged part and the missing field can be checked.
    const QString expanded = drawer->ExpandLogicalFields("Page {$PG} of {$PGC} on {$DATE}");
    EXPECT_TRUE(expanded.startsWith("Page {$PG} of {$PGC} on "));
    EXPECT_FALSE(expanded.contains("{$DATE}"));
}

TEST(ReportExceptions, BelongToOneFamily)
{
    try {
        throw EKeepTogetherError("message");
    } catch (const EJarnReportException &e) {
        EXPECT_EQ(e.Message(), "message");
    }
    // The inner parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_TRUE((std::is_base_of_v<Exception, EJarnReportException>));
    EXPECT_TRUE((std::is_base_of_v<EJarnReportException, EOutOfMemory>));
}

} // namespace
