// The system utilities' core: exceptions, class names and the random generator. The rest of the unit is
// split by topic: sysutils_arithmetic.cpp (rounding and checked arithmetic), sysutils_dates.cpp
// (encoding and decoding date-times), sysutils_format.cpp (formatting and parsing texts) and
// sysutils_stringlist.cpp (TStringList).

#include "foundation/sysutils.h"

#include <QDateTime>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

Exception::Exception(QString message) : FMessage(std::move(message)), FWhat(FMessage.toStdString()) {}

QString ExceptionMessage(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->Message();
    return QString::fromLocal8Bit(e.what());
}

QString TObject::ClassName() const
{
    return ClassNameOf(typeid(*this));
}

QString ClassNameOf(const std::type_info &type)
{
    int status = 0;
    char *plain = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString result = QString::fromLatin1(status == 0 && plain ? plain : type.name());
    std::free(plain);
    return result;
}

uint32_t RandSeed = 0;

void Randomize()
{
    RandSeed = static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch());
}

int32_t Random(int32_t range)
{
    RandSeed = RandSeed * 134775813u + 1u;
    return static_cast<int32_t>((static_cast<uint64_t>(RandSeed) * static_cast<uint32_t>(range)) >> 32);
}
