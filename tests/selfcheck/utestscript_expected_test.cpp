#include "selfcheck/utestscript_expected.h"

#include "support/qtprinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

class ExpectedValueFileTest : public ::testing::Test
{
protected:
    // A reader on a new file holding exactly the bytes.
    std::unique_ptr<TExpectedValueFile> On(const QByteArray &content)
    {
        QFile file(Name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        return std::make_unique<TExpectedValueFile>(Name);
    }

    // The message of the error the read raises, or "<no error>".
    template <typename Read> static QString ErrorOf(Read read)
    {
        try {
            read();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QStringLiteral("<no error>");
    }

    QTemporaryDir Dir;
    QString Name = Dir.filePath(QStringLiteral("expected.txt"));
};

} // namespace

// Numbers skip line ends of either kind and take the whole word up to the next blank.
TEST_F(ExpectedValueFileTest, NumbersSpanLinesOfEitherEnd)
{
    for (const char *text :
         {"7 8\r\n\r\n  9\r\n-0.031\t1.5E-3\r\n+412.5", "7 8\n\n  9\n-0.031\t1.5E-3\n+412.5"}) {
        const auto f = On(text);
        EXPECT_EQ(f->Integer(), 7) << text;
        EXPECT_EQ(f->Integer(), 8);
        EXPECT_EQ(f->Integer(), 9);
        EXPECT_EQ(f->Real(), -0.031L);
        EXPECT_EQ(f->Real(), 1.5E-3L);
        EXPECT_EQ(f->Real(), 412.5L);
        EXPECT_FALSE(f->EndedEarly());
        EXPECT_EQ(f->Real(), 0); // asked for at the end of the file
        EXPECT_TRUE(f->EndedEarly());
    }
}

// A word that is not all one number is an error, never two numbers or half of one.
TEST_F(ExpectedValueFileTest, NumbersMustFillTheirWord)
{
    struct Case
    {
        const char *text;
        bool real;
    };
    for (const Case c : {Case{"12-3", false}, Case{"500,5", true}, Case{"500,5", false}, Case{"1.5", false},
                         Case{"1e", true}, Case{"inf", true}, Case{"nan", true}, Case{"2147483648", false},
                         Case{"0x10", false}, Case{"12.5.1", true}}) {
        const auto f = On(c.text);
        const QString error = ErrorOf([&] { c.real ? f->Real() : f->Integer(); });
        EXPECT_EQ(error, QStringLiteral("Invalid numeric input: ") + Name) << c.text;
    }
    // The last number of a line with a comma after it is no longer cut short by the next-line step.
    const auto f = On("500,5\r\n7");
    EXPECT_THROW(f->Real(), EInOutError);
}

// Checks that read to a line's end test for it before each further number.
TEST_F(ExpectedValueFileTest, LineAndFileEnds)
{
    const auto f = On("1 2\r\n3\n4");
    EXPECT_FALSE(f->LineEnded());
    f->Integer();
    f->Integer();
    EXPECT_TRUE(f->LineEnded());
    f->NextLine();
    EXPECT_EQ(f->Integer(), 3);
    EXPECT_TRUE(f->LineEnded());
    f->NextLine();
    EXPECT_FALSE(f->Ended());
    EXPECT_EQ(f->Integer(), 4);
    EXPECT_TRUE(f->LineEnded());
    EXPECT_TRUE(f->Ended());
    f->NextLine(); // nothing to pass over at the end
    EXPECT_FALSE(f->EndedEarly());
}

// What is left after the last item: blanks, tabs and line ends are nothing; anything else is more.
TEST_F(ExpectedValueFileTest, WhatIsLeftOver)
{
    struct Case
    {
        const char *text;
        bool more;
    };
    for (const Case c : {Case{"1", false}, Case{"1\r\n", false}, Case{"1 \t\r\n\r\n \n", false},
                         Case{"1\r\n2", true}, Case{"1 x", true}, Case{"1\r\n\r\n.", true}}) {
        const auto f = On(c.text);
        f->Integer();
        EXPECT_EQ(f->HoldsMore(), c.more) << c.text;
        EXPECT_FALSE(f->EndedEarly());
    }
}

// Tri-state tokens: tabs before them are skipped, a tab after is consumed, a line end is not; the
// blank belongs to the token; the texts must be exact.
TEST_F(ExpectedValueFileTest, TriStateTokens)
{
    const auto f = On("Yes\t\tNo\tNot Sure\r\nNo\n");
    EXPECT_EQ(f->TriState(), tsYes);
    EXPECT_EQ(f->TriState(), tsNo);
    EXPECT_EQ(f->TriState(), tsNotSure);
    EXPECT_TRUE(f->LineEnded());
    // At a line end the token is empty: never the first token of the next line.
    EXPECT_EQ(ErrorOf([&] { f->TriState(); }), QStringLiteral("Error in T3S value"));
    f->NextLine();
    EXPECT_EQ(f->TriState(), tsNo);
    f->NextLine();
    EXPECT_EQ(ErrorOf([&] { f->TriState(); }), QStringLiteral("Error in T3S value")); // end of file

    for (const char *text : {"yes", "Yes ", "NotSure", "Not  Sure", " Yes"}) {
        const auto g = On(text);
        EXPECT_EQ(ErrorOf([&] { g->TriState(); }), QStringLiteral("Error in T3S value")) << text;
    }
}

// Yes/No words are separated by blanks, in any letter case; a failed tri-state token before them
// leaves no tab delimiters behind.
TEST_F(ExpectedValueFileTest, YesNoWords)
{
    const auto f = On("\tmaybe\tyes NO\r\nmaybe\r\nYes No");
    EXPECT_EQ(ErrorOf([&] { f->TriState(); }), QStringLiteral("Error in T3S value"));
    EXPECT_EQ(ReadDelimiters, QStringLiteral(" \r\n"));
    EXPECT_TRUE(f->YesNo());
    EXPECT_FALSE(f->YesNo());
    f->NextLine();
    EXPECT_EQ(ErrorOf([&] { f->YesNo(); }), QStringLiteral("\"Yes\" or \"No\" expected, \"MAYBE\" found"));
    f->NextLine();
    EXPECT_TRUE(f->YesNo());
    EXPECT_FALSE(f->YesNo());
    EXPECT_EQ(ErrorOf([&] { f->YesNo(); }), QStringLiteral("\"Yes\" or \"No\" expected, \"\" found"));
}

// Real tokens (version-2 timepoints): a tri-state token converted with a point.
TEST_F(ExpectedValueFileTest, RealTokens)
{
    const auto f = On("412.5\t-1E2\t1,5\t\r\n");
    EXPECT_EQ(f->RealToken(), 412.5L);
    EXPECT_EQ(f->RealToken(), -100.0L);
    EXPECT_EQ(ErrorOf([&] { f->RealToken(); }), QStringLiteral("'1,5' is not a valid floating point value"));
    EXPECT_EQ(ErrorOf([&] { f->RealToken(); }), QStringLiteral("'' is not a valid floating point value"));
}

// Texts are the rest of the line in the Windows ANSI code page; the line end stays.
TEST_F(ExpectedValueFileTest, RestOfLine)
{
    const auto f = On("  04/03/2024 \x80 caf\xe9\r\nnext");
    EXPECT_EQ(f->RestOfLine(), QStringLiteral("  04/03/2024 \u20ac caf\u00e9"));
    EXPECT_TRUE(f->LineEnded());
    EXPECT_EQ(f->RestOfLine(), QString());
    f->NextLine();
    EXPECT_EQ(f->RestOfLine(), QStringLiteral("next"));
}

// Date-times of six integers and times of three, each part followed by one separator.
TEST_F(ExpectedValueFileTest, DatesAndTimesAsIntegers)
{
    const auto f = On("12/03/2019 08:30:00\r\n12/03/19 08:30:15\n12/13/2019 08:30:00\r\n08:05:59\r\n"
                      "31/02/2019 08:30:00\r\n");
    EXPECT_EQ(f->DateTime(), EncodeDateTime(2019, 3, 12, 8, 30, 0, 0));
    f->NextLine();
    EXPECT_EQ(f->DateTime(), EncodeDateTime(1919, 3, 12, 8, 30, 15, 0));
    f->NextLine();
    // A part out of range gives a zero date, which then fails as a difference.
    EXPECT_EQ(f->DateTime(), EncodeTime(8, 30, 0, 0));
    f->NextLine();
    EXPECT_EQ(f->Time(), EncodeTime(8, 5, 59, 0));
    f->NextLine();
    EXPECT_THROW(f->DateTime(), EConvertError); // no 31 February
}

// Date-time texts: d/m/yyyy with an optional h:nn or h:nn:ss, whatever the user's locale.
TEST_F(ExpectedValueFileTest, DateTimeTexts)
{
    struct Case
    {
        const char *text;
        TDateTime expected; // -1: a conversion error naming the text
    };
    const Case cases[] = {
        {"4/3/2024", EncodeDate(2024, 3, 4)},
        {"04/03/2024 8:05", EncodeDateTime(2024, 3, 4, 8, 5, 0, 0)},
        {" 4/3/2024 18:05:30 ", EncodeDateTime(2024, 3, 4, 18, 5, 30, 0)},
        {"4-3-2024", -1},
        {"31/2/2024", -1},
        {"4/3/24", -1},
        {"4/3/2024 25:00", -1},
        {"4/3/2024 8:5", -1},
        {"", -1},
    };
    for (const Case &c : cases) {
        const auto f = On(QByteArray(c.text) + "\r\n1");
        if (c.expected < 0) {
            EXPECT_EQ(ErrorOf([&] { f->DateTimeText(); }),
                      QStringLiteral("'%1' is not a valid date and time").arg(QLatin1String(c.text)));
        } else {
            EXPECT_EQ(f->DateTimeText(), c.expected) << c.text;
            f->NextLine();
            EXPECT_EQ(f->Integer(), 1);
        }
    }
}

TEST_F(ExpectedValueFileTest, AMissingFileRaises)
{
    EXPECT_THROW(TExpectedValueFile(Dir.filePath(QStringLiteral("none.txt"))), EInOutError);
}
