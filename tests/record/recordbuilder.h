#pragma once
// Helpers for the record tests: a sink that keeps every message, and a builder that makes a record
// in a few lines.

#include "recorduserquestions.h"
#include "uobjects_record.h"
#include "uusermessagebase.h"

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
    std::unique_ptr<TSpirometryRecordContainer> Build()
    {
        Record->Editable()->setModified(false);
        Record->Editable()->setCheckOverwrite(false);
        return std::move(Record);
    }

private:
    std::unique_ptr<TSpirometryRecordContainer> Record = std::make_unique<TSpirometryRecordContainer>();
};
