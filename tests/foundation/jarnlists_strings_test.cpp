/*
 * Checks a string list that can hold name=value pairs, attached objects and a sort order. The
 * tests change the list through the container's Editable() view and read it back through that view
 * or Locked(). Name and value texts pass through an escaping step on the way in and its reverse on
 * the way out, so the separator stays unambiguous. Changes are announced to registered clients and
 * bracketed by a parent object, which a recorder and a spy observe.
 */
#include "foundation/jarnlists_strings.h"
#include "jarnlists_testing.h"

#include <gtest/gtest.h>

namespace {

class JarnStringListTest : public ::testing::Test
{
protected:
    TJarnStringList &list() { return *container.Editable(); }
    QStringList Strings()
    {
        QStringList result;
        for (int i = 0; i < list().Count(); ++i)
            result << list().getByIndex(i);
        return result;
    }

    // Declared before the container, so it is destroyed after it.
    Recorder recorder;
    TJarnStringListContainer container;
};

} // namespace

TEST(NameValueEscaping, RoundTripsEveryTextAndKeepsTheStoredFormOfTextsWithoutAmpersand)
{
    struct Case
    {
        QString text;
        QString stored;
    };
    // Escaping the ampersand as well as the equals sign keeps the mapping reversible. If "x&#61;y"
    // were stored unchanged, it would read back as "x=y"; stored as "x&#38;#61;y" it reads back
    // exactly.
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"a=b", "a&#61;b"},
        {"==", "&#61;&#61;"},
        {"x&#61;y", "x&#38;#61;y"},
        {"fish & chips", "fish &#38; chips"},
        {"&#38;", "&#38;#38;"},
        {"", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EscapeNameValue(c.text), c.stored) << c.text.toStdString();
        EXPECT_EQ(UnescapeNameValue(c.stored), c.text) << c.text.toStdString();
    }
    // Texts stored by earlier versions read as they always did.
    EXPECT_EQ(UnescapeNameValue("a&#61;b & c"), "a=b & c");
    // Reading must not depend on letter case around the escape, which itself holds just digits and
    // punctuation.
    EXPECT_EQ(UnescapeNameValue("A&#61;B"), "A=B");
}

TEST_F(JarnStringListTest, NameValuePairsKeepEqualsSignsInNamesAndValues)
{
    list().AddnameValuePair("dose=high", "x&#61;y");
    list().AddnameValuePair("site", "a=b");
    EXPECT_EQ(list().getByIndex(0), "dose&#61;high=x&#38;#61;y");
    EXPECT_EQ(list().getName(0), "dose=high");
    EXPECT_EQ(list().getValue(0), "x&#61;y");
    EXPECT_EQ(list().IndexOfName("SITE"), 1);
    EXPECT_EQ(container.Locked()->getValueByName("dose=high"), "x&#61;y");
    // An existing name keeps its position and gets the new value, while an unknown name such as
    // "new" is appended, here at position 2.
    list().setValueByName("site", "c=d");
    EXPECT_EQ(list().getByIndex(1), "site=c&#61;d");
    list().setValueByName("new", "v");
    EXPECT_EQ(list().getValue(2), "v");
    EXPECT_EQ(container.Locked()->getValueByName("absent"), "");
}

TEST_F(JarnStringListTest, AnnouncesEachChangeAtOnceInsideTheOwnersBracket)
{
    struct Case
    {
        const char *name;
        std::function<void(TJarnStringList &)> run;
        Heard expected;
    };
    // Each case starts from b, a, c without objects. Setting "b" at position 0 or a false Boolean
    // there therefore changes nothing and stays silent, whereas a true Boolean is heard as two
    // edits.
    const std::vector<Case> cases = {
        {"add", [](TJarnStringList &l) { l.Add("d"); }, {lntAdd}},
        {"insert", [](TJarnStringList &l) { l.Insert(0, "d"); }, {lntInsert}},
        {"same string", [](TJarnStringList &l) { l.setByIndex(0, "b"); }, {}},
        {"other string", [](TJarnStringList &l) { l.setByIndex(0, "z"); }, {lntEdit}},
        {"Boolean object", [](TJarnStringList &l) { l.setBoolObject(0, true); }, {lntEdit, lntEdit}},
        {"same Boolean object", [](TJarnStringList &l) { l.setBoolObject(0, false); }, {}},
        {"delete", [](TJarnStringList &l) { l.Delete(0); }, {lntEdit}},
        {"clear", [](TJarnStringList &l) { l.Clear(); }, {lntBatch}},
        {"sort", [](TJarnStringList &l) { l.Sort(); }, {lntBatch}},
        {"same comma text", [](TJarnStringList &l) { l.setCommaText("b, a, c"); }, {}},
        {"comma text", [](TJarnStringList &l) { l.setCommaText("x,y"); }, {lntBatch}},
        {"updates",
         [](TJarnStringList &l) { l.BeginUpdates(), l.Add("d"), l.EndUpdates(); },
         {lntAdd, lntBatch}},
    };
    for (const Case &c : cases) {
        TJarnStringListContainer lists;
        ParentSpy parent;
        TJarnStringList &l = *lists.Editable();
        l.Add("b"), l.Add("a"), l.Add("c");
        // Parent and recorder are attached after the three adds, so they see nothing but the
        // case's own change.
        l.setParentAccessListObject(&parent);
        Recorder heard;
        lists.RegisterClient(heard.Client());
        c.run(l);
        EXPECT_EQ(heard.heard, c.expected) << c.name;
        EXPECT_EQ(parent.open, 0) << c.name;
        // The bracket must open exactly when something is announced; a call without effect must
        // not touch the parent.
        EXPECT_EQ(parent.starts > 0, !c.expected.empty()) << c.name;
        // The recorder is destroyed before the list here, so it has to be taken off first.
        lists.UnregisterClient(heard.Client());
    }
}

TEST_F(JarnStringListTest, FindsByPrefixAndCaseOnRequest)
{
    list().Add("alpha"), list().Add("Beta"), list().Add("bet");
    EXPECT_EQ(list().IndexOf("bet"), 2);
    // The third argument of the search is the start position: "BE" matches "Beta" at 1 when
    // starting from 0, but "bet" at 2 when starting from 2.
    EXPECT_EQ(list().IndexOf("BE", 0, sllCaseInsensitive | sllPartialKey), 1);
    EXPECT_EQ(list().IndexOf("BE", 2, sllCaseInsensitive | sllPartialKey), 2);
    EXPECT_EQ(list().IndexOf("BE", 0, sllPartialKey), -1);
    EXPECT_EQ(list().IndexOf("beta", 0, sllCaseInsensitive), 1);
    EXPECT_EQ(container.Locked()->CommaText(), "alpha, Beta, bet");
}

TEST_F(JarnStringListTest, SortsByIntegerObjects)
{
    list().AddObject("b", ObjectOfInteger(1));
    list().AddObject("c", ObjectOfInteger(2));
    list().AddObject("a", ObjectOfInteger(1));
    list().AddObject("big", ObjectOfInteger(-1));
    list().SortIntegersDesc();
    // The two entries with 1 swap places in each sort: b, a becomes a, b here and b, a again in
    // the ascending sort.
    EXPECT_EQ(Strings(), (QStringList{"c", "a", "b", "big"}));
    list().SortIntegersAsc();
    EXPECT_EQ(Strings(), (QStringList{"big", "b", "a", "c"}));
    EXPECT_EQ(list().getIntegerObject(0), -1);
}

TEST_F(JarnStringListTest, SortedListFollowsThePlatformDuplicateRules)
{
    list().setSorted(true);
    list().Add("beta"), list().Add("Alpha"), list().Add("BETA");
    // "BETA" equals "beta" when case is ignored, so the default rule drops it silently; dupError
    // turns the same situation into an exception.
    EXPECT_EQ(Strings(), (QStringList{"Alpha", "beta"}));
    list().setDuplicates(dupError);
    EXPECT_THROW(list().Add("alpha"), EStringListError);
    EXPECT_THROW(list().Insert(0, "x"), EStringListError);
    EXPECT_THROW(list().getByIndex(2), EStringListError);
}

TEST_F(JarnStringListTest, CopySharesTheObjectsAndStopsOwningThem)
{
    TJarnStringListContainer owner;
    owner.Editable()->setFreeObjects(true);
    owner.Editable()->AddObject("one", new TObject);
    list().setBoolObject(list().Add("old"), true);
    list().Copy(*owner.Locked());
    EXPECT_TRUE(container.Locked()->EqualTo(*owner.Locked()));
    // Both lists now hold the same TObject, which the source frees. If the copy owned it too, it
    // would be freed twice.
    EXPECT_FALSE(list().FreeObjects());
    TStringList platform;
    list().CopyTo(platform);
    EXPECT_EQ(platform.Objects(0), owner.Locked()->getObject(0));
    // Copying a list onto itself must not empty it before reading from it.
    list().Copy(*container.Locked());
    EXPECT_EQ(list().Count(), 1);
}

TEST_F(JarnStringListTest, OwningObjectsAndHavingAnOwnerExcludeEachOther)
{
    ParentSpy parent;
    // Both orders of the two calls raise this same text, even when the refused call is the one
    // that sets the parent.
    const QString refusal =
        "TJarnStringList.setFreeObjects: Cannot own objects if used within a TJarnAccesListObject.";
    list().setParentAccessListObject(&parent);
    EXPECT_EQ(MessageOf<Exception>([&] { list().setFreeObjects(true); }), refusal);
    list().setParentAccessListObject(nullptr);
    list().setFreeObjects(true);
    EXPECT_EQ(MessageOf<Exception>([&] { list().setParentAccessListObject(&parent); }), refusal);
    EXPECT_EQ(MessageOf<EJarnListException>([&] { container.UnregisterClient(recorder.Client()); }),
              "TJarnStringListContainer.UnregisterClient: This client is not in the list");
}
