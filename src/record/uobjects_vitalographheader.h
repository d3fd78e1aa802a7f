#pragma once
// Facts that imports bring into a record beyond its demographic header: the file the record was
// converted from and the patient details a Vitalograph meter database carries. A plain holder: no
// edit bracket, no notifications, and no file form (records read from any file have an empty one).

#include <QString>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

class TReadOnlyVitalographHeader
{
public:
    virtual ~TReadOnlyVitalographHeader() = default;

    const QString &ConvertedFromFilename() const { return FConvertedFromFilename; }
    const QString &Exposure() const { return FExposure; }
    const QString &Comments() const { return FComments; }
    const QString &Physician() const { return FPhysician; }
    float Weight() const { return FWeight; }
    int Race() const { return FRace; }
    bool Smoker() const { return FSmoker; }
    int FagsPerDay() const { return FFagsPerDay; }
    int SmokingYears() const { return FSmokingYears; }
    int NonSmokingYears() const { return FNonSmokingYears; }

    // The header never reaches a file: the record's writer calls this and nothing is written.
    void AddNodes(pugi::xml_node parent) const;

protected:
    QString FConvertedFromFilename;
    QString FExposure;
    QString FComments;
    QString FPhysician;
    float FWeight = 0;
    int FRace = 0;
    bool FSmoker = false;
    int FFagsPerDay = 0;
    int FSmokingYears = 0;
    int FNonSmokingYears = 0;
};

// Every value is writable; nothing is announced and the record is not marked modified.
class TVitalographHeader : public TReadOnlyVitalographHeader
{
public:
    void setConvertedFromFilename(const QString &value) { FConvertedFromFilename = value; }
    void setExposure(const QString &value) { FExposure = value; }
    void setComments(const QString &value) { FComments = value; }
    void setPhysician(const QString &value) { FPhysician = value; }
    void setWeight(float value) { FWeight = value; }
    void setRace(int value) { FRace = value; }
    void setSmoker(bool value) { FSmoker = value; }
    void setFagsPerDay(int value) { FFagsPerDay = value; }
    void setSmokingYears(int value) { FSmokingYears = value; }
    void setNonSmokingYears(int value) { FNonSmokingYears = value; }

    // Takes the source's ten values.
    void Copy(const TReadOnlyVitalographHeader &source);
};
