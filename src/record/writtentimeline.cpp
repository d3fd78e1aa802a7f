#include "record/writtentimeline.h"

#include "record/uobjects_timelineitems.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>

namespace {

// A tag of at most sixteen bytes (Fits), kept as two words to compare with the file's bytes.
struct TTag
{
    std::array<uint64_t, 2> Words = {};
    std::array<uint64_t, 2> Masks = {};
    size_t Size = 0;
    QByteArray Text;
    bool Fits() const { return Size <= sizeof Words; }
};

TTag TagBytes(const QByteArray &text)
{
    TTag tag;
    tag.Text = text;
    tag.Size = static_cast<size_t>(text.size());
    const size_t head = std::min(tag.Size, sizeof tag.Words);
    std::array<char, sizeof tag.Words> bytes = {};
    std::array<char, sizeof tag.Words> mask = {};
    std::memcpy(bytes.data(), text.constData(), head);
    std::memset(mask.data(), 0xFF, head);
    std::memcpy(tag.Words.data(), bytes.data(), bytes.size());
    std::memcpy(tag.Masks.data(), mask.data(), mask.size());
    return tag;
}

struct TElementTags
{
    TTag Open;
    TTag Close;
};

TElementTags TagOf(const QString &name)
{
    const QByteArray bytes = name.toUtf8();
    return {TagBytes("<" + bytes + ">"), TagBytes("</" + bytes + ">")};
}

// The tags of the plainest items, as the writer names them.
struct TWrittenTags
{
    // Indexed by kind; no tag for the kinds read the general way only.
    std::array<TElementTags, oeCustom + 1> Kinds;
    // The kind whose name begins with the letter, oeNothing for none: the names' first letters differ.
    std::array<TelvoEventType, 256> KindByLetter;
    std::array<TElementTags, ReadingTypeCount> Values;
    TElementTags DateTime = TagOf(QStringLiteral("datetime"));
    TElementTags Exposure = TagOf(QStringLiteral("exposure"));
    TElementTags ValueList = TagOf(QStringLiteral("values"));
    TElementTags Timeline = TagOf(QStringLiteral("timeline"));
    // Whether every tag fits in two words: were one longer, every file would read the general way.
    bool Fit = true;
};

const TWrittenTags &Tags()
{
    static const TWrittenTags tags = [] {
        TWrittenTags result;
        result.KindByLetter.fill(oeNothing);
        for (TelvoEventType kind :
             {oeWakeUp, oeStartWork, oeEndWork, oeGoToBed, oeMedication, oeReading, oeDiscontinuity}) {
            result.Kinds.at(kind) = TagOf(XMLNodeNameOf(kind));
            TelvoEventType &byLetter =
                result.KindByLetter.at(static_cast<unsigned char>(result.Kinds[kind].Open.Text[1]));
            Q_ASSERT(byLetter == oeNothing);
            byLetter = kind;
        }
        for (TDFReadingType type : AllReadingTypes)
            result.Values.at(type) = TagOf(ReadingTypeInfo(type).Name.toLower());
        const auto fit = [](const TElementTags &tags) { return tags.Open.Fits() && tags.Close.Fits(); };
        result.Fit = std::all_of(result.Kinds.begin(), result.Kinds.end(), fit) &&
                     std::all_of(result.Values.begin(), result.Values.end(), fit) && fit(result.DateTime) &&
                     fit(result.Exposure) && fit(result.ValueList) && fit(result.Timeline);
        return result;
    }();
    return tags;
}

// Whether the bytes from p on begin with the tag; p then moves past it. Compared as two words, without
// a call: a long timeline has hundreds of thousands of tags.
[[gnu::always_inline]] inline bool Take(const char *&p, const char *end, const TTag &tag)
{
    const auto left = static_cast<size_t>(end - p);
    if (left >= sizeof tag.Words) {
        uint64_t first = 0, second = 0;
        std::memcpy(&first, p, sizeof first);
        std::memcpy(&second, p + sizeof first, sizeof second);
        if ((((first ^ tag.Words[0]) & tag.Masks[0]) | ((second ^ tag.Words[1]) & tag.Masks[1])) != 0)
            return false;
    } else if (left < tag.Size || std::memcmp(p, tag.Text.constData(), tag.Size) != 0) {
        return false;
    }
    p += tag.Size;
    return true;
}

// The first '<' from p on, else end. The texts are short (a number, a date): eight bytes are looked at
// a time without a call, the lowest byte that matches found by the borrow of a subtraction.
const char *NextTag(const char *p, const char *end)
{
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t ones = 0x0101010101010101;
        constexpr uint64_t highs = 0x8080808080808080;
        for (; end - p >= static_cast<std::ptrdiff_t>(sizeof(uint64_t)); p += sizeof(uint64_t)) {
            uint64_t word = 0;
            std::memcpy(&word, p, sizeof word);
            const uint64_t other = word ^ (ones * '<'); // a zero byte where a '<' was
            if (const uint64_t found = (other - ones) & ~other & highs; found != 0)
                return p + std::countr_zero(found) / 8;
        }
    }
    for (; p < end; ++p)
        if (*p == '<')
            return p;
    return end;
}

// The scan of one timeline's bytes into TWrittenTimeline's tokens.
class TScan
{
public:
    TScan(const char *bytes, const char *end, std::vector<uint32_t> &tokens)
        : FBytes(bytes), FEnd(end), FTokens(tokens)
    {
    }

    // The items from p on up to "</timeline>"; p is then at it.
    bool Items(const char *&p)
    {
        const TWrittenTags &tags = Tags();
        while (Second(p) != '/') {
            if (!Item(p, tags))
                return false;
        }
        const char *close = p;
        return Take(close, FEnd, tags.Timeline.Close);
    }

private:
    // The byte after p, which names a tag's element; none at the end.
    char Second(const char *p) const { return FEnd - p >= 2 ? p[1] : '\0'; }

    // The text from p up to the next tag, as its start and end.
    bool Text(const char *&p)
    {
        const char *tag = NextTag(p, FEnd);
        if (tag == FEnd)
            return false;
        FTokens.push_back(static_cast<uint32_t>(p - FBytes));
        p = tag;
        FTokens.push_back(static_cast<uint32_t>(p - FBytes));
        return true;
    }

    bool Element(const char *&p, const TElementTags &tag)
    {
        return Take(p, FEnd, tag.Open) && Text(p) && Take(p, FEnd, tag.Close);
    }

    // "<values>" and one element each for some of the reading types.
    bool Values(const char *&p, const TWrittenTags &tags, uint32_t &count)
    {
        if (!Take(p, FEnd, tags.ValueList.Open))
            return false;
        uint32_t seen = 0;
        while (!Take(p, FEnd, tags.ValueList.Close)) {
            size_t type = 0;
            while (type < tags.Values.size() &&
                   !(tags.Values[type].Open.Text[1] == Second(p) && Take(p, FEnd, tags.Values[type].Open)))
                ++type;
            if (type == tags.Values.size() || (seen & (1U << type)) != 0)
                return false;
            seen |= 1U << type;
            FTokens.push_back(static_cast<uint32_t>(type));
            if (!Text(p) || !Take(p, FEnd, tags.Values[type].Close))
                return false;
            ++count;
        }
        return true;
    }

    bool Item(const char *&p, const TWrittenTags &tags)
    {
        const TelvoEventType kind = tags.KindByLetter[static_cast<unsigned char>(Second(p))];
        if (kind == oeNothing || !Take(p, FEnd, tags.Kinds[kind].Open))
            return false;
        const size_t head = FTokens.size();
        FTokens.push_back(0);
        if (!Element(p, tags.DateTime))
            return false;
        uint32_t count = 0;
        if (kind == oeStartWork) {
            FTokens.push_back(0);
            if (!Element(p, tags.Exposure))
                return false;
            count = 1;
        } else if (kind == oeReading && !Values(p, tags, count)) {
            return false;
        }
        FTokens[head] = static_cast<uint32_t>(kind) | count << 8;
        return Take(p, FEnd, tags.Kinds[kind].Close);
    }

    const char *FBytes;
    const char *FEnd;
    std::vector<uint32_t> &FTokens;
};

} // namespace

bool TWrittenTimeline::Scan(QByteArray &bytes)
{
    FTokens.clear();
    if (!Tags().Fit || static_cast<size_t>(bytes.size()) >= std::numeric_limits<uint32_t>::max() ||
        bytes.contains('&'))
        return false;
    const qsizetype at = bytes.indexOf(Tags().Timeline.Open.Text);
    if (at < 0)
        return false;
    char *data = bytes.data();
    const char *end = data + bytes.size();
    const char *p = data + at + Tags().Timeline.Open.Size;
    // A written timeline has a token for every thirteen bytes or so: room enough not to grow.
    FTokens.reserve(static_cast<size_t>(end - p) / 8);
    if (!TScan(data, end, FTokens).Items(p)) {
        FTokens.clear();
        return false;
    }
    FBytes = data;
    FSize = static_cast<size_t>(bytes.size());
    FContentBegin = static_cast<size_t>(at) + Tags().Timeline.Open.Size;
    FContentEnd = static_cast<size_t>(p - data);
    return true;
}

QByteArray TWrittenTimeline::Rest() const
{
    QByteArray rest;
    rest.reserve(static_cast<qsizetype>(FSize - (FContentEnd - FContentBegin)));
    rest.append(FBytes, static_cast<qsizetype>(FContentBegin));
    rest.append(FBytes + FContentEnd, static_cast<qsizetype>(FSize - FContentEnd));
    return rest;
}

bool TWrittenTimeline::IsElementIn(const pugi::xml_node &element, const QByteArray &rest) const
{
    // Parsed in place, an element's name stays where its start tag wrote it.
    const char *name = rest.constData() + FContentBegin - (Tags().Timeline.Open.Size - 1);
    return element.type() == pugi::node_element && element.name() == name;
}

bool TWrittenTimeline::Next(size_t &cursor, TWrittenItem &item)
{
    if (cursor >= FTokens.size())
        return false;
    // A text ends where its end tag began, as the parser ends it.
    const auto text = [&](size_t at) {
        FBytes[FTokens[at + 1]] = '\0';
        return FBytes + FTokens[at];
    };
    const uint32_t head = FTokens[cursor];
    item = TWrittenItem();
    item.Kind = static_cast<TelvoEventType>(head & 0xFF);
    item.DateTime = text(cursor + 1);
    cursor += 3;
    for (uint32_t i = 0; i < head >> 8; ++i, cursor += 3) {
        const uint32_t type = FTokens[cursor];
        if (item.Kind == oeStartWork) {
            item.Exposure = text(cursor + 1);
        } else {
            item.ValueTypes |= 1U << type;
            item.ValueTexts.at(type) = text(cursor + 1);
        }
    }
    return true;
}
