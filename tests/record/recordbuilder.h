#pragma once
// Helpers for the record tests: a sink that keeps every message, and a builder that makes a record
// in a few lines.

#include "foundation/uusermessagebase.h"
#include "record/recorduserquestions.h"
#include "record/uobjects_record.h"

#include <QStringList>

class TRecordingSink : public TProcessUserMessage
{
public:
    void processUserMessage(const QString &caption, const QString &messagetext, const QString &url) override
    {
        Captions << caption;
        Messages << messagetext;
        Urls << url;
    }
    QStringList Captions, Messages, Urls;
};

// Keeps every change it is told of.
class TRecordingClient : public ISerialSpirometryRecordClient
{
public:
    explicit TRecordingClient(QList<std::pair<TRecordingClient *, TRecordChangeType>> *log = nullptr)
        : Log(log)
    {
    }
    void RecordChanged(TSpirometryRecordContainer *record, TRecordChangeType change) override
    {
        Changes << change;
        if (Log)
            Log->append({this, change});
        if (UnregisterOnClosing && change == cClosing)
            record->Locked()->UnregisterClient(this);
    }
    QList<TRecordChangeType> Changes;
    QList<std::pair<TRecordingClient *, TRecordChangeType>> *Log;
    bool UnregisterOnClosing = false;
};

// Answers the record model's questions for a test while it lives, and keeps what was asked or shown.
class TScriptedQuestions : public IRecordUserQuestions
{
public:
    explicit TScriptedQuestions(bool answerOK = true) : AnswerOK(answerOK) { SetRecordUserQuestions(this); }
    ~TScriptedQuestions() override { SetRecordUserQuestions(nullptr); }
    void ShowNotice(const QString &text) override { Notices << text; }
    bool AskOKCancel(const QString &text) override
    {
        Questions << text;
        return AnswerOK;
    }
    bool AnswerOK;
    QStringList Notices, Questions;
};

// TRecordBuilder().Patient("Ann", "Lee", "H1").Build() makes a whole record, not modified.
class TRecordBuilder
{
public:
    TRecordBuilder &Patient(const QString &first, const QString &family, const QString &id)
    {
        TDemographic &d = *Record->Editable()->Demographic();
        d.setFirstName(first);
        d.setFamilyName(family);
        d.setID(id);
        return *this;
    }
    TRecordBuilder &Body(TSex sex, int age, float height)
    {
        TDemographic &d = *Record->Editable()->Demographic();
        d.setSex(sex);
        d.setAge(age);
        d.setHeight(height);
        return *this;
    }
    // Six significant digits are kept in files: a value with more does not read back exactly.
    TRecordBuilder &Predicted(TDFReadingType type, float value)
    {
        Record->Editable()->Demographic()->setPredicteds(type, value);
        return *this;
    }
    TRecordBuilder &File(const QString &filename)
    {
        Record->Editable()->setFilename(filename);
        return *this;
    }

    // Day 0 is Monday 4 March 2024.
    static TDateTime At(int day, int hour, int minute = 0)
    {
        return EncodeDate(2024, 3, 4) + day + EncodeTime(hour, minute, 0, 0);
    }
    TRecordBuilder &Reading(TDateTime dt, float pef)
    {
        Record->Editable()->AddReading({pef}, dt, {ortPEF});
        return *this;
    }
    TRecordBuilder &Event(TelvoEventType type, TDateTime dt)
    {
        Record->Editable()->AddEvent(type, dt);
        return *this;
    }
    TRecordBuilder &StartWork(TDateTime dt, int exposure)
    {
        Record->Editable()->AddEvent(oeStartWork, dt)->AsStartWork()->Editable()->setExposureIndex(exposure);
        return *this;
    }
    // Each day: wake 06:00, work 08:00-16:00 on exposure 0, bed 23:00, readings every two hours
    // from 06:10, lower at work.
    TRecordBuilder &Days(int days)
    {
        Record->Editable()->BeginUpdates();
        for (int day = 0; day < days; ++day) {
            Event(oeWakeUp, At(day, 6)).StartWork(At(day, 8), 0);
            for (int h = 6; h <= 20; h += 2)
                Reading(At(day, h, 10), h > 8 && h < 16 ? 430 : 500);
            Event(oeEndWork, At(day, 16)).Event(oeGoToBed, At(day, 23));
        }
        Record->Editable()->EndUpdates();
        return *this;
    }
    TRecordBuilder &Comment(const QString &text, TDateTime start, TDateTime end, bool excludeReadings = false)
    {
        Record->Editable()->AddComment(QStringLiteral("dr who"), text, start, end, excludeReadings);
        return *this;
    }
    TRecordBuilder &Opinion(const QString &text, TExpertScore score)
    {
        Record->Editable()->AddOpinion(QStringLiteral("dr who"), text, score, At(0, 12));
        return *this;
    }
    std::unique_ptr<TSpirometryRecordContainer> Build()
    {
        Record->Editable()->setModified(false);
        Record->Editable()->setCheckOverwrite(false);
        return std::move(Record);
    }

private:
    std::unique_ptr<TSpirometryRecordContainer> Record = std::make_unique<TSpirometryRecordContainer>();
};
