#pragma once
// Stand-ins for the few runtime-library services that every unit relies on: the general exception
// class and its standard descendants, date-times counted in days, banker's rounding and integer
// arithmetic that raises on overflow. The code is split by topic: sysutils_arithmetic.cpp,
// sysutils_dates.cpp, sysutils_format.cpp and sysutils_stringlist.cpp.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

// Days since 1899-12-30; the whole part is the date, the fraction the time of day.
using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;
constexpr double OneHour = 1.0 / 24.0;
constexpr double OneMinute = 1.0 / 1440.0;
constexpr double OneSecond = 1.0 / 86400.0;

// The general exception class: every exception of the system derives from it.
class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    const QString &Message() const { return FMessage; }
    const char *what() const noexcept override { return FWhat.c_str(); }

private:
    QString FMessage;
    std::string FWhat;
};

#define TELVO_DECLARE_EXCEPTION(Name, Parent)                                                                \
    class Name : public Parent                                                                               \
    {                                                                                                        \
    public:                                                                                                  \
        using Parent::Parent;                                                                                \
    };

// The message of any error: an Exception's own, otherwise what() in the local encoding.
QString ExceptionMessage(const std::exception &e);

TELVO_DECLARE_EXCEPTION(EConvertError, Exception)
TELVO_DECLARE_EXCEPTION(EIntOverflow, Exception)
TELVO_DECLARE_EXCEPTION(ERangeError, Exception)
TELVO_DECLARE_EXCEPTION(EInvalidCast, Exception)
TELVO_DECLARE_EXCEPTION(EInvalidOp, Exception)
TELVO_DECLARE_EXCEPTION(EZeroDivide, Exception)
TELVO_DECLARE_EXCEPTION(EInOutError, Exception)
TELVO_DECLARE_EXCEPTION(EListError, Exception)

// The root of the system's object classes: its class name is what the original's messages quote.
class TJarnAccessListObject;

class TObject
{
public:
    virtual ~TObject() = default;
    QString ClassName() const;
    // The view a list hands out for this object when it stores it: a container's read-only view, a
    // view itself, nothing for any other object. Lists ask on every access, so this is a virtual call
    // rather than a type test.
    virtual TJarnAccessListObject *StoredListView() { return nullptr; }

    // While an object arena is open on the thread, objects come from it (objectarena.h); otherwise
    // from the heap. Each knows where it came from, so either kind may be freed anywhere.
    static void *operator new(std::size_t size);
    static void operator delete(void *object) noexcept;
    // Placing an object in storage of its own (containers of values do) takes no arena.
    static void *operator new(std::size_t, void *where) noexcept { return where; }
    static void operator delete(void *, void *) noexcept {}
};

// Storage of a standard container by the objects' rule: from the object arena open on the thread, else
// from the heap, and freed anywhere. The small lists a calculation makes by the thousand then cost no
// heap allocation.
template <class T> struct TObjectAllocator
{
    static_assert(alignof(T) <= alignof(std::max_align_t));
    using value_type = T;
    TObjectAllocator() = default;
    template <class U> TObjectAllocator(const TObjectAllocator<U> &) noexcept {}
    T *allocate(std::size_t count) { return static_cast<T *>(TObject::operator new(count * sizeof(T))); }
    void deallocate(T *items, std::size_t) noexcept { TObject::operator delete(items); }
    template <class U> bool operator==(const TObjectAllocator<U> &) const noexcept { return true; }
};

// The plain name of a class ("TJarnDateRangeList"), for messages that name the raising class.
QString ClassNameOf(const std::type_info &type);

// The object as a T; an object of another class is refused as an invalid cast: EInvalidCast
// "Invalid class typecast: <its class> is not a <T>".
template <class T, class TFrom> const T &CheckedCast(const TFrom &object)
{
    // Lists ask for their items' views on every access: what the cast made of the last few kinds of
    // object (the class and where in it the object sits) is remembered per thread, so that the same
    // kind again costs no type search.
    struct TKnown
    {
        const std::type_info *Type = nullptr;
        std::ptrdiff_t FromTop = 0, Shift = 0;
    };
    constexpr int KnownCount = 8;
    thread_local TKnown known[KnownCount];
    thread_local int next = 0;
    const std::type_info *type = &typeid(object);
    const char *at = reinterpret_cast<const char *>(&object);
    const std::ptrdiff_t fromTop = at - static_cast<const char *>(dynamic_cast<const void *>(&object));
    for (const TKnown &k : known)
        if (k.Type == type && k.FromTop == fromTop)
            return *reinterpret_cast<const T *>(at + k.Shift);
    const T *typed = dynamic_cast<const T *>(&object);
    if (!typed)
        throw EInvalidCast(QStringLiteral("Invalid class typecast: %1 is not a %2")
                               .arg(ClassNameOf(typeid(object)), ClassNameOf(typeid(T))));
    known[next] = {type, fromTop, reinterpret_cast<const char *>(typed) - at};
    next = (next + 1) % KnownCount;
    return *typed;
}
template <class T, class TFrom> T &CheckedCast(TFrom &object)
{
    return const_cast<T &>(CheckedCast<T>(std::as_const(object)));
}

// Half to even, as the original's Round; raises EIntOverflow outside the 64-bit range.
int64_t Round(long double value);
// Half to even into a 32-bit integer; raises EIntOverflow outside its range.
int32_t RoundInt(long double value);
// Cuts toward zero; raises EIntOverflow outside the 64-bit range.
int64_t Trunc(long double value);
// The fractional part, with the sign of the value.
long double Frac(long double value);

// Fixed-point text with a "." separator, as the original's "%.nf" format: the value is taken to 18
// significant digits and then rounded half away from zero, so 2.5 gives "3" and 0.125 gives "0.13".
// NaN and infinities give "NAN", "INF" and "-INF".
QString FormatFixed(long double value, int decimals);

// 32-bit arithmetic that raises EIntOverflow instead of wrapping.
int32_t CheckedAdd(int32_t a, int32_t b);
int32_t CheckedSub(int32_t a, int32_t b);
int32_t CheckedMul(int32_t a, int32_t b);
int32_t CheckedInt32(int64_t value);

// Date-times. Decoding rounds to the whole millisecond first, so 09:30 never reads back as
// 09:29:59.999. Invalid parts raise EConvertError.
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
bool TryEncodeDate(int year, int month, int day, TDateTime &result);
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec);
void DecodeDateTime(TDateTime value, int &year, int &month, int &day, int &hour, int &minute, int &second,
                    int &msec);
// The date part and the time-of-day part (both after rounding to the millisecond).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);
// Milliseconds since midnight of the value's day, rounded; 0 to 86399999.
int MillisecondOfDay(TDateTime value);
// Date-times nearer day 0 than this, every real date among them, are decoded without a check; beyond it
// the decoding may raise.
constexpr double DateTimeDecodedUncheckedBelow = 9e15;
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);
// The current local date-time.
TDateTime Now();
TDateTime Date();
// The date-time a number of calendar months later (earlier when negative); the day is clamped to the
// length of the new month and the time of day is kept.
TDateTime IncMonth(TDateTime value, int months);

// Formats a date-time with the original's pattern letters (d, dd, ddd, dddd, m, mm, mmm, mmmm, yy, yyyy,
// h, hh, n, nn, s, ss, z, zzz, am/pm, a/p; m right after an hour means minutes; quoted text is copied).
// Names are English and the separators "/" and ":" stay as written, whatever the user's locale.
QString FormatDateTime(const QString &format, TDateTime value);

// A decimal integer with optional leading blanks and sign; anything else, or a value beyond 32 bits,
// raises EConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(const QString &text);

// Splits a comma text as the original's string lists read one: items are separated by commas or
// blanks (any character up to the space), an item in double quotes may hold both, and "" inside
// quotes stands for one quote. A comma with nothing after it ends with an empty item.
QStringList CommaTextToStrings(const QString &text);

// The one process-wide pseudo-random generator: seed := seed × 134775813 + 1 (mod 2^32).
extern uint32_t RandSeed;
// Seeds the generator from the clock.
void Randomize();
// A pseudo-random integer in 0 … range − 1: the high 32 bits of the new seed times the range.
int32_t Random(int32_t range);

TELVO_DECLARE_EXCEPTION(EStringListError, Exception)

enum TDuplicates
{
    dupIgnore,
    dupAccept,
    dupError
};

// The platform's string list: strings each with an object slot, optionally kept sorted. As on the
// platform, the object slot may hold a small integer instead of an object (ObjectOfInteger).
class TStringList : public TObject
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const QString &Strings(int index) const;
    void Put(int index, const QString &value);
    TObject *Objects(int index) const;
    void PutObject(int index, TObject *object);
    int Add(const QString &value) { return AddObject(value, nullptr); }
    // In a sorted list a string already there is ignored (answering its index), accepted or refused,
    // as Duplicates says.
    int AddObject(const QString &value, TObject *object);
    void Insert(int index, const QString &value) { InsertObject(index, value, nullptr); }
    void InsertObject(int index, const QString &value, TObject *object);
    void Delete(int index);
    void Clear() { FItems.clear(); }
    int IndexOf(const QString &value) const;
    // The first string whose name (the part before the first "=") equals the name; -1 when none.
    int IndexOfName(const QString &name) const;
    // The part before the first "=", empty when there is none; the part after it.
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    void Sort();
    // Sorts an unsorted list with a compare of two positions; a sorted list keeps its order.
    void CustomSort(int (*compare)(const TStringList &list, int index1, int index2));
    void setCommaText(const QString &text);

    bool Sorted() const { return FSorted; }
    void setSorted(bool value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void setDuplicates(TDuplicates value) { FDuplicates = value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void setCaseSensitive(bool value);
    int CompareStrings(const QString &a, const QString &b) const;

private:
    struct TItem
    {
        QString String;
        TObject *Object;
    };
    void CheckIndex(int index) const;
    // Binary search of a sorted list: true when found; index is where it is or would go.
    bool Find(const QString &value, int &index) const;

    std::vector<TItem> FItems;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    bool FCaseSensitive = false;
};

// The object slot's integer and back.
TObject *ObjectOfInteger(intptr_t value);
intptr_t IntegerOfObject(const TObject *object);
