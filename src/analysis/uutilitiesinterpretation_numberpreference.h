#pragma once
// How often each digit turns up in the units and in the tens position of a record's readings.
// Readings written down by hand lean towards 0 and 5, which tells on the quality of the record.

#include <array>
#include <cstdint>
#include <memory>

class TNumberFrequency
{
public:
    int32_t Count() const { return FCount; }
    // The count of digit i, or after Finalise its share of Count; i from 0 to 10 (10 is never fed),
    // any other index raises ERangeError.
    float getFrequency(int32_t i) const;
    void Initialise();
    // A reading above 2147483647 (or not a number) raises and counts nothing; the fraction of a
    // reading is cut off, and its sign ignored.
    void UpdateOnes(float x);
    void UpdateTens(float x);
    // Turns the counts into fractions of Count; nothing changes when nothing was counted.
    void Finalise();

private:
    friend class TNumberFrequencies;
    // The whole part of the reading's size, raising as the updates say.
    static int32_t Whole(float x);
    // Inline: every reading counts two digits.
    [[gnu::always_inline]] inline void CountDigit(int32_t digit);

    std::array<float, 11> FFrequencies{};
    int32_t FCount = 0;
};

class TNumberFrequencies
{
public:
    TNumberFrequencies();
    TNumberFrequency *Ones() const { return FOnes.get(); }
    TNumberFrequency *Tens() const { return FTens.get(); }
    // Counts the reading's units digit in Ones and its tens digit in Tens.
    void Update(float x);

private:
    std::unique_ptr<TNumberFrequency> FOnes;
    std::unique_ptr<TNumberFrequency> FTens;
};
