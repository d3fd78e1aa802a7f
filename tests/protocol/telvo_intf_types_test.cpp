// The record server's arrays and structures: their storage rules, their errors, and how they copy.

#include "servertesthelpers.h"

#include "protocol/roexceptions.h"
#include "protocol/telvo_intf_types.h"

#include <gtest/gtest.h>

TEST(ServerArrays, StorageGrowsByTheRule)
{
    // The pairs fit three steps: 4 more up to a capacity of 8, 16 more up to 64, and above that a
    // quarter more, cut to a whole number, so 95 gains 23 and becomes 118. At 64 and 65 the last
    // two steps both add 16; 76 is the first pair that tells them apart.
    const std::pair<int, int> growth[] = {{0, 4},   {4, 8},   {8, 12},  {12, 28}, {60, 76},
                                          {64, 80}, {65, 81}, {76, 95}, {95, 118}};
    for (const auto &[capacity, grown] : growth)
        EXPECT_EQ(GrowArrayCapacity(capacity), grown) << capacity;

    integers values;
    QList<int> capacities;
    // A capacity is noted only when it changes. Thirty values outgrow 28 and end in a storage of
    // 28 + 16 = 44.
    for (int i = 0; i < 30; ++i) {
        values.Add(i);
        if (capacities.isEmpty() || capacities.last() != values.Capacity())
            capacities << values.Capacity();
    }
    EXPECT_EQ(capacities, (QList<int>{4, 8, 12, 28, 44}));
    // Delete gives up one slot along with the element, so 44 becomes 43 and the 14 spare slots
    // stay. Resize then sets the storage to exactly the size asked for, without the growth rule.
    values.Delete(0);
    EXPECT_EQ(values.Capacity(), 43);
    values.Resize(10);
    EXPECT_EQ(values.Capacity(), 10);
    values.Resize(10);
    EXPECT_EQ(values.Capacity(), 10);
    values.Clear();
    EXPECT_EQ(values.Capacity(), 0);
}

TEST(ServerArrays, IntegersIndexLookUpAndResize)
{
    integers values;
    for (int32_t v : {5, 7, 5, 9})
        values.Add(v);
    EXPECT_EQ(values.IndexOf(5), 0);
    EXPECT_EQ(values.IndexOf(5, 1), 2);
    // The second argument is where the search starts, and that position is included: the 9 at
    // index 3 is found from 3. A start at or past the end finds nothing and raises nothing.
    EXPECT_EQ(values.GetIndex(9, 3), 3);
    EXPECT_EQ(values.IndexOf(5, 4), -1);
    EXPECT_EQ(values.IndexOf(5, 99), -1);
    EXPECT_EQ(values.IndexOf(6), -1);

    EXPECT_EQ(RaisedMessage([&] { values.Items(4); }), QStringLiteral("Array index out of bounds (4)."));
    EXPECT_EQ(RaisedMessage([&] { values.setItems(-1, 0); }),
              QStringLiteral("Array index out of bounds (-1)."));
    EXPECT_EQ(RaisedMessage([&] { values.Delete(4); }), QStringLiteral("Invalid index 4"));
    EXPECT_EQ(RaisedMessage([&] { values.Delete(-1); }), QStringLiteral("Invalid index -1"));

    // Taking out the 7 leaves 5, 5, 9, and the resize to 5 fills the two new places with 0.
    values.Delete(1);
    values.Resize(5);
    QList<int32_t> seen;
    for (auto e = values.GetEnumerator(); e.MoveNext();)
        seen << e.Current();
    EXPECT_EQ(seen, (QList<int32_t>{5, 5, 9, 0, 0}));

    integers copy;
    // The copy starts with a value of its own, so the checks show that Assign replaces what was
    // there and takes room for exactly the 5 values.
    copy.Add(1);
    copy.Assign(values);
    EXPECT_EQ(copy, values);
    EXPECT_EQ(copy.Capacity(), 5);
}

TEST(ServerArrays, StructureArraysOwnAndCopyTheirElements)
{
    auto source = std::make_unique<ttelvoopenfiles>();
    ttelvoopenfile *first = source->Add();
    first->recordid = 1320;
    first->startdate = EncodeDate(2024, 1, 8);
    source->Add(nullptr);
    EXPECT_EQ(source->Count(), 2);

    ttelvoopenfiles copy;
    copy.Assign(*source);
    EXPECT_EQ(copy, *source);
    // Equal contents at different addresses: the element is cloned, not shared, which is why it
    // can still be read after the source is destroyed.
    EXPECT_NE(copy.Items(0), source->Items(0));
    EXPECT_EQ(copy.Items(1), nullptr);
    source.reset();
    EXPECT_EQ(copy.Items(0)->recordid, 1320);

    auto replacement = std::make_unique<ttelvoopenfile>();
    replacement->recordid = 7;
    copy.setItems(1, std::move(replacement));
    EXPECT_EQ(copy.Items(1)->recordid, 7);
    EXPECT_EQ(RaisedMessage([&] { copy.Items(2); }), QStringLiteral("Array index out of bounds (2)."));
    EXPECT_EQ(RaisedMessage([&] { copy.Delete(2); }), QStringLiteral("Invalid index 2"));

    // New places get fresh elements with default values, where Add(nullptr) stores nil. The delete
    // then moves later elements down, so 1320, 7, 0, 0 becomes 7, 0, 0, and the cut to 1 leaves
    // the 7 that the sum finds.
    copy.Resize(4);
    ASSERT_NE(copy.Items(3), nullptr);
    EXPECT_EQ(copy.Items(3)->recordid, 0);
    copy.Delete(0);
    EXPECT_EQ(copy.Items(0)->recordid, 7);
    copy.Resize(1);
    EXPECT_EQ(copy.Count(), 1);

    int visited = 0;
    for (auto e = copy.GetEnumerator(); e.MoveNext();)
        visited += e.Current()->recordid;
    EXPECT_EQ(visited, 7);
}

TEST(ServerArrays, AbsentEmptyAndNilElementsReadBackAsTheyWere)
{
    // No value at all gives a null pointer, while an array written without elements gives one with
    // a count of 0, so a caller can tell absent from empty.
    EXPECT_EQ(ttelvoopenfiles::FromValue(nullptr), nullptr);
    EXPECT_EQ(integers::FromValue(nullptr), nullptr);

    ttelvopersonaldetailsfilebackups backups;
    const TROValue none = backups.ToValue(QStringLiteral("backups"));
    const auto empty = ttelvopersonaldetailsfilebackups::FromValue(&none);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Count(), 0);

    ttelvopersonaldetailsfilebackup *backup = backups.Add();
    backup->backupid = 19;
    backup->backupdate = EncodeDateTime(2023, 11, 2, 14, 5, 0, 0);
    backup->backupdescription = QStringLiteral("Before the move");
    backups.Add(nullptr);
    const TROValue value = backups.ToValue(QStringLiteral("backups"));
    // A nil element is written as a Nil entry and not skipped, so the elements keep their
    // positions.
    EXPECT_TRUE(value.Items()[1].IsNil());
    const auto back = ttelvopersonaldetailsfilebackups::FromValue(&value);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, backups);
}

TEST(ServerStructures, FieldsAreReadByNameAndMustAllBeThere)
{
    ttelvosays says;
    says.text = QStringLiteral("Record saved");
    says.url = QStringLiteral("https://www.telvo.example/help/1");
    TROValue value = says.ToValue(QStringLiteral("messageforuser"));
    EXPECT_EQ(value.Items()[0].Name(), QStringLiteral("text"));
    EXPECT_EQ(value.Items()[1].Name(), QStringLiteral("url"));

    // Read by name: any order serves.
    TROValue reversed = TROValue::Struct(QStringLiteral("messageforuser"), says.TypeName());
    reversed.Add(value.Items()[1]).Add(value.Items()[0]);
    ttelvosays back;
    back.ReadFrom(reversed);
    EXPECT_EQ(back, says);

    ttelvologininfo info;
    // With only sessionid present, the read raises and names userid as missing; it does not fall
    // back to a default.
    TROValue partial = TROValue::Struct(QStringLiteral("logininfo"), info.TypeName());
    partial.Add(TROValue::AnsiString(QStringLiteral("sessionid"), QStringLiteral("s")));
    EXPECT_EQ(RaisedMessage([&] { info.ReadFrom(partial); }),
              QStringLiteral("\"logininfo\" holds no value \"userid\""));
    EXPECT_THROW(info.ReadFrom(TROValue::Integer(QStringLiteral("logininfo"), 1)), EROReadError);

    // userid is text in the log-on information and an Integer in a user's activity.
    ttelvouseractivity activity;
    TROValue wrong = activity.ToValue(QStringLiteral("user"));
    TROValue withTextId = TROValue::Struct(QStringLiteral("user"), activity.TypeName());
    // The other fields are copied as they were, so the type of userid is the only thing the read
    // can object to.
    for (const TROValue &field : wrong.Items())
        withTextId.Add(field.Name() == QLatin1String("userid")
                           ? TROValue::AnsiString(field.Name(), QStringLiteral("2121"))
                           : field);
    EXPECT_EQ(RaisedMessage([&] { activity.ReadFrom(withTextId); }),
              QStringLiteral("Cannot read \"userid\": it is AnsiString where Integer belongs"));
}
