#pragma once
// A record file's timeline laid out exactly as this program writes it, read straight from the file's
// bytes rather than through the parser: a long record's tens of thousands of items are most of its
// parse and of the walk over it. Only items of the plainest form are taken this way, each of them a
// kind's element holding "datetime" first and then nothing but that kind's own elements (a work
// exposure's name, a reading's values) with one text each. Anything else in the timeline leaves the file
// to the general read, which then reads it as it always has.

#include "foundation/jarntypes.h"
#include "foundation/telvoconstants.h"

#include <QByteArray>

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <vector>

// One item's texts, each ended in the file's bytes as the parser ends a text.
struct TWrittenItem
{
    TelvoEventType Kind = oeNothing;
    const char *DateTime = nullptr;
    // A start of work's exposure name.
    const char *Exposure = nullptr;
    // A reading's values, by reading type: bit i of ValueTypes for ValueTexts[i].
    uint32_t ValueTypes = 0;
    std::array<const char *, ReadingTypeCount> ValueTexts = {};
};

class TWrittenTimeline
{
public:
    // Looks for the timeline in bytes that DocumentBytesPlainASCII found plain and that hold no entity at
    // all; false, the bytes unchanged, when the first "<timeline>" is not followed by items of the plainest
    // form up to its end. The bytes must stay as they are while the timeline is read.
    bool Scan(QByteArray &bytes);
    // The bytes without the timeline's items ("<timeline></timeline>" stays), for the parser.
    QByteArray Rest() const;
    // Whether the element, of a document parsed in place in Rest's bytes (rest), is this timeline: the
    // one the general read would read. When it is not, the file is read the general way.
    bool IsElementIn(const pugi::xml_node &element, const QByteArray &rest) const;

    // The items in the order written: each call ends the texts of the item at the cursor in the bytes,
    // sets item and moves the cursor on; false after the last.
    bool Next(size_t &cursor, TWrittenItem &item);

private:
    char *FBytes = nullptr;
    size_t FSize = 0;
    size_t FContentBegin = 0; // just after "<timeline>"
    size_t FContentEnd = 0;   // at "</timeline>"
    // For each item: its kind and the count of its texts after the date-time, the date-time's start
    // and end, then for each further text its reading type (0 for an exposure), start and end.
    std::vector<uint32_t> FTokens;
};
