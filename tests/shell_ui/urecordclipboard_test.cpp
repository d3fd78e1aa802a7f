// A stretch of a record through the clipboard: under the record format only, and pasted whole or not
// at all.

#include "shell/ui/urecordclipboard.h"

#include "support/recordbuilder.h"
#include "support/recordingsink.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

int CountOf(const TSpirometryRecordReadOnly &record, bool events)
{
    const TSpirometryListReadOnly &timeline = *record.Timeline();
    int count = 0;
    for (int i = 0; i < timeline.Count(); ++i)
        count += (events ? timeline.getSpirometryReadOnly(i)->IsEventMarker()
                         : timeline.getSpirometryReadOnly(i)->IsReading());
    return count;
}

TEST(RecordClipboard, AStretchTravelsUnderTheRecordFormatAndNeverAsText)
{
    const auto source = TRecordBuilder().Days(2).Build();
    CopyRecordSnippet(*source->Locked(), true, true, At(1, 0), At(0, 0));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat("application/x-daveda-rudu-divo-record"));
    EXPECT_FALSE(data->hasText()) << "a paste into a text field receives nothing";
    EXPECT_TRUE(ClipboardHoldsRecordSnippet());

    // Readings only: none of the snippet's events.
    const auto target = TRecordBuilder().Build();
    TRecordingSink sink;
    PasteRecordSnippet(*target->Editable(), true, false, sink, true, At(10, 0));
    EXPECT_EQ(CountOf(*target->Locked(), false), 8);
    EXPECT_EQ(CountOf(*target->Locked(), true), 0);
    EXPECT_TRUE(sink.Messages.isEmpty());
}

TEST(RecordClipboard, AClipboardWithoutASnippetSaysSoAndChangesNothing)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("450"));
    EXPECT_FALSE(ClipboardHoldsRecordSnippet());
    const auto target = TRecordBuilder().Days(1).Build();
    TRecordingSink sink;
    PasteRecordSnippet(*target->Editable(), true, true, sink, true, At(0, 0));
    EXPECT_EQ(sink.Captions, QStringList{"Copy and paste error"});
    EXPECT_EQ(sink.Messages,
              QStringList{"Unable to open the clipboard, it has probably been locked by another program."});
    EXPECT_EQ(target->Locked()->Timeline()->Count(), 12);
    EXPECT_EQ(target->Locked()->Timeline()->StartDateTime(), At(0, 6));
}

} // namespace
