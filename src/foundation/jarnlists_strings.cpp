/*
 * Searches and edits a list of strings that each have an object slot, and tells registered clients
 * about the edits. Both views point at one base, which holds the strings, the ownership flag and
 * the parent, so an edit made through the editable view shows in the read-only one at once. An
 * edit opens a TEditBracket on the parent, changes the record list, lets the inner block close the
 * bracket, and then calls NotifyClients. Owned objects are freed before their slots are
 * overwritten or dropped. Owning objects and having a parent exclude each other, and the two
 * setters throw to keep it so.
 */
#include "foundation/jarnlists_strings.h"

#include <algorithm>

// "&" has to be replaced first. In the other order the "&" of a fresh "&#61;" would be escaped
// again, and "=" would read back as "&#61;". For example "a=b&c" becomes "a&#61;b&#38;c".
QString EscapeNameValue(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&#38;"));
    escaped.replace(QLatin1Char('='), QLatin1String("&#61;"));
    return escaped;
}

QString UnescapeNameValue(const QString &text)
{
    // One pass from the left, so that an unescaped "&#38;" never forms a new "&#61;".
    static const QString equals = QStringLiteral("&#61;");
    static const QString ampersand = QStringLiteral("&#38;");
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size();) {
        // Near the end of the text mid gives a shorter view, which matches neither code, so a
        // cut-off "&#6" is copied as it stands.
        if (QStringView(text).mid(i, equals.size()).compare(equals, Qt::CaseInsensitive) == 0) {
            result += QLatin1Char('=');
            i += equals.size();
        } else if (QStringView(text).mid(i, ampersand.size()) == ampersand) {
            result += QLatin1Char('&');
            i += ampersand.size();
        } else {
            result += text[i++];
        }
    }
    return result;
}

// TJarnStringListBase

TJarnStringListBase::~TJarnStringListBase()
{
    FreeObjectsOf(0, RecordList.Count() - 1);
}

// Both ends are included: an empty list passes 0 and -1, and the loop does not run. Each slot is
// cleared after its delete, so no dangling pointer stays behind for a second call.
void TJarnStringListBase::FreeObjectsOf(int first, int last)
{
    // A slot can also hold a plain integer, which must never reach delete, so a list that keeps
    // integers must not own its objects.
    if (!FFreeObjects)
        return;
    for (int i = first; i <= last; ++i) {
        delete RecordList.Objects(i);
        RecordList.PutObject(i, nullptr);
    }
}

// TJarnStringListReadOnly

QString TJarnStringListReadOnly::getValueByName(const QString &name) const
{
    // A missing name gives an empty string, as does a pair with an empty value; IndexOfName tells
    // the two apart.
    const int index = IndexOfName(name);
    return index < 0 ? QString() : getValue(index);
}

int TJarnStringListReadOnly::IndexOf(const QString &text, int firstIndex, int options) const
{
    const Qt::CaseSensitivity sensitivity =
        options & sllCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int i = std::max(firstIndex, 0); i < Count(); ++i) {
        QStringView candidate(getByIndex(i));
        // Cutting the candidate to the length of the text turns the comparison into a prefix test:
        // "ab" finds "abc", but "abc" does not find "ab". An empty text then matches the first
        // string looked at.
        if (options & sllPartialKey)
            candidate = candidate.left(text.size());
        if (candidate.compare(text, sensitivity) == 0)
            return i;
    }
    return -1;
}

// Objects are compared by address, so two separate objects with the same content make the lists
// differ. Sorting, duplicate and ownership settings play no part.
bool TJarnStringListReadOnly::EqualTo(const TJarnStringListReadOnly &other) const
{
    if (other.Count() != Count())
        return false;
    for (int i = 0; i < Count(); ++i)
        if (other.getByIndex(i) != getByIndex(i) || other.getObject(i) != getObject(i))
            return false;
    return true;
}

QString TJarnStringListReadOnly::CommaText() const
{
    QStringList strings;
    for (int i = 0; i < Count(); ++i)
        strings << getByIndex(i);
    return strings.join(QStringLiteral(", "));
}

// TJarnStringList

void TJarnStringList::NotifyClients(TListNotificationType type)
{
    // A client may register or unregister clients while it is being called, which would invalidate
    // iterators into FNotifiers, so the loop runs over a copy. The lookup before each call skips a
    // client removed during this round; one added now waits for the next notification.
    const std::vector<TListNotificationFunction> clients = FNotifiers;
    for (const TListNotificationFunction &client : clients)
        if (std::find(FNotifiers.begin(), FNotifiers.end(), client) != FNotifiers.end())
            client(type);
}

int TJarnStringList::AddObject(const QString &text, TObject *object)
{
    int index = -1;
    {
        const TEditBracket parent(FBase->FParentAccessListObject);
        index = FBase->RecordList.AddObject(text, object);
    }
    // The bracket has closed by now, so clients see the finished edit. The index was taken before
    // they ran, and a client that changes the list can make it out of date.
    NotifyClients(lntAdd);
    return index;
}

int TJarnStringList::AddnameValuePair(const QString &name, const QString &value)
{
    return Add(EscapeNameValue(name) + QLatin1Char('=') + EscapeNameValue(value));
}

void TJarnStringList::InsertObject(int index, const QString &text, TObject *object)
{
    {
        const TEditBracket parent(FBase->FParentAccessListObject);
        FBase->RecordList.InsertObject(index, text, object);
    }
    NotifyClients(lntInsert);
}

void TJarnStringList::setByIndex(int index, const QString &text)
{
    if (getByIndex(index) == text)
        return;
    {
        const TEditBracket parent(FBase->FParentAccessListObject);
        FBase->RecordList.Put(index, text);
    }
    NotifyClients(lntEdit);
}

void TJarnStringList::setObject(int index, TObject *object)
{
    // Besides saving a notification, this keeps an owned object from being deleted and then stored
    // again in the same slot.
    if (getObject(index) == object)
        return;
    {
        const TEditBracket parent(FBase->FParentAccessListObject);
        FBase->FreeObjectsOf(index, index);
        FBase->RecordList.PutObject(index, object);
    }
    NotifyClients(lntEdit);
}

void TJarnStringList::setBoolObject(int index, bool value)
{
    // Any filled slot counts as true, so setting true on a slot that holds 5 leaves the 5 there.
    if (getBoolObject(index) == value)
        return;
    {
        const TEditBracket parent(FBase->FParentAccessListObject);
        setObject(index, ObjectOfInteger(value ? 1 : 0));
    }
    NotifyClients(lntEdit);
}

void TJarnStringList::setIntegerObject(int index, int value)
{
    if (getIntegerObject(index) == value)
        return;
    {
        const TEditBracket parent(FBase->FParentAccessListObject);
        setObject(index, ObjectOfInteger(value));
    }
    NotifyClients(lntEdit);
}

void TJarnStringList::setValue(int index, const QString &value)
{
    {
        const TEditBracket parent(FBase->FParentAccessListObject);
        const QString &text = getByIndex(index);
        // Escaped names hold no bare "=", so the first one is the separator. The name is taken in
        // its stored form and must not be escaped again: "a&#61;b=1" given the value "x=y" becomes
        // "a&#61;b=x&#61;y". A string without a separator becomes the name as a whole.
        const int separator = text.indexOf(QLatin1Char('='));
        const QString name = separator < 0 ? text : text.left(separator);
        FBase->RecordList.Put(index, name + QLatin1Char('=') + EscapeNameValue(value));
    }
    NotifyClients(lntEdit);
}

void TJarnStringList::setValueByName(const QString &name, const QString &value)
{
    const int index = FLocked->IndexOfName(name);
    // Both branches notify by themselves: a new pair sends lntAdd, a changed one lntEdit.
    if (index < 0)
        AddnameValuePair(name, value);
    else
        setValue(index, value);
}

void TJarnStringList::setCommaText(const QString &text)
{
    // When the text is already what CommaText gives, the strings keep their objects and no client
    // is called.
    if (text == CommaText())
        return;
    {
        const TEditBracket parent(FBase->FParentAccessListObject);
        // Owned objects must go while the old strings still give access to them.
        FBase->FreeObjectsOf(0, Count() - 1);
        FBase->RecordList.setCommaText(text);
    }
    NotifyClients(lntBatch);
}

void TJarnStringList::setDuplicates(TDuplicates value)
{
    {
        const TEditBracket parent(FBase->FParentAccessListObject);
        FBase->RecordList.setDuplicates(value);
    }
    NotifyClients(lntEdit);
}

void TJarnStringList::setCaseSensitive(bool value)
{
    {
        const TEditBracket parent(FBase->FParentAccessListObject);
        FBase->RecordList.setCaseSensitive(value);
    }
    NotifyClients(lntEdit);
}

void TJarnStringList::setSorted(bool value)
{
    if (value == Sorted())
        return;
    {
        const TEditBracket parent(FBase->FParentAccessListObject);
        FBase->RecordList.setSorted(value);
    }
    NotifyClients(lntBatch);
}

void TJarnStringList::Delete(int index)
{
    {
        const TEditBracket parent(FBase->FParentAccessListObject);
        FBase->FreeObjectsOf(index, index);
        FBase->RecordList.Delete(index);
    }
    NotifyClients(lntEdit);
}

void TJarnStringList::Clear()
{
    // An empty list opens no bracket and sends no notification.
    if (Count() == 0)
        return;
    {
        const TEditBracket parent(FBase->FParentAccessListObject);
        FBase->FreeObjectsOf(0, Count() - 1);
        FBase->RecordList.Clear();
    }
    NotifyClients(lntBatch);
}

void TJarnStringList::Sort()
{
    {
        const TEditBracket parent(FBase->FParentAccessListObject);
        FBase->RecordList.Sort();
    }
    NotifyClients(lntBatch);
}

namespace {

// Compares the slots as integers in full pointer width and by sign, not by subtraction, which
// could overflow. For equal integers the text comparison is negated: with 3 on both "apple" and
// "pear", "pear" comes first.
int CompareIntegersAsc(const TStringList &list, int index1, int index2)
{
    const intptr_t a = IntegerOfObject(list.Objects(index1));
    const intptr_t b = IntegerOfObject(list.Objects(index2));
    if (a != b)
        return a < b ? -1 : 1;
    return -list.Strings(index1).compare(list.Strings(index2), Qt::CaseInsensitive);
}

int CompareIntegersDesc(const TStringList &list, int index1, int index2)
{
    return -CompareIntegersAsc(list, index1, index2);
}

} // namespace

void TJarnStringList::SortIntegersAsc()
{
    {
        const TEditBracket parent(FBase->FParentAccessListObject);
        FBase->RecordList.CustomSort(CompareIntegersAsc);
    }
    NotifyClients(lntBatch);
}

void TJarnStringList::SortIntegersDesc()
{
    {
        const TEditBracket parent(FBase->FParentAccessListObject);
        FBase->RecordList.CustomSort(CompareIntegersDesc);
    }
    NotifyClients(lntBatch);
}

void TJarnStringList::Copy(const TJarnStringListReadOnly &other)
{
    if (SharesBaseWith(other))
        return; // a copy of itself (through either view) changes nothing
    {
        const TEditBracket parent(FBase->FParentAccessListObject);
        // The old objects are freed under the old ownership flag, so this has to come before the
        // flag is cleared below.
        FBase->FreeObjectsOf(0, Count() - 1);
        FBase->RecordList.Clear();
        for (int i = 0; i < other.Count(); ++i)
            FBase->RecordList.AddObject(other.getByIndex(i), other.getObject(i));
        FBase->FFreeObjects = false;
    }
    NotifyClients(lntBatch);
}

// The target receives the same object pointers, not copies. If this list owns its objects, they
// stay valid in the target only until this list frees them.
void TJarnStringList::CopyTo(TStringList &target) const
{
    target.Clear();
    for (int i = 0; i < Count(); ++i)
        target.AddObject(getByIndex(i), getObject(i));
}

// Turning ownership off is accepted at any time; turning it on needs a list without a parent.
void TJarnStringList::setFreeObjects(bool value)
{
    if (value && FBase->FParentAccessListObject)
        throw Exception(QStringLiteral(
            "TJarnStringList.setFreeObjects: Cannot own objects if used within a TJarnAccesListObject."));
    FBase->FFreeObjects = value;
}

void TJarnStringList::setParentAccessListObject(TJarnAccessListObject *value)
{
    // The counterpart of the check in setFreeObjects: ownership has to be switched off before a
    // parent is set. Passing null detaches the list and passes this check.
    if (value && FBase->FFreeObjects)
        throw Exception(QStringLiteral(
            "TJarnStringList.setFreeObjects: Cannot own objects if used within a TJarnAccesListObject."));
    FBase->FParentAccessListObject = value;
}

void TJarnStringList::EndUpdates()
{
    if (FUpdateCount <= 0)
        throw Exception(
            QStringLiteral("Invalid call to TJarnStringList.EndUpdates: Update Count is below zero"));
    // Calls may be nested: with a count of 2 the first EndUpdates is silent and the second sends
    // lntBatch. The count does not hold back the notifications that the edits in between send
    // themselves.
    if (--FUpdateCount == 0)
        NotifyClients(lntBatch);
}

// TJarnStringListContainer

TJarnStringListContainer::TJarnStringListContainer()
    : FBase(std::make_unique<TJarnStringListBase>()),
      FReadOnly(std::make_unique<TJarnStringListReadOnly>(FBase.get()))
{
    // Built here and not in the initialiser list, because FEditable is declared before FReadOnly
    // and would otherwise receive its pointer before that view exists. FBase is declared first and
    // so destroyed last, after both views that point at it.
    FEditable = std::make_unique<TJarnStringList>(FBase.get(), FReadOnly.get());
}

void TJarnStringListContainer::RegisterClient(const TListNotificationFunction &client)
{
    // Duplicates are not filtered: a client registered twice is called twice, and has to be
    // unregistered twice.
    FEditable->FNotifiers.push_back(client);
}

void TJarnStringListContainer::UnregisterClient(const TListNotificationFunction &client)
{
    std::vector<TListNotificationFunction> &clients = FEditable->FNotifiers;
    const auto found = std::find(clients.begin(), clients.end(), client);
    if (found == clients.end())
        throw EJarnListException(ClassName() +
                                 QStringLiteral(".UnregisterClient: This client is not in the list"));
    clients.erase(found);
}
