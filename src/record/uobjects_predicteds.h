#pragma once
// Predicted values of a healthy person of the patient's sex, age, height and ethnic group, from the
// published reference equations: ARTP/BTS 1994 for PEF, FEV1 and FVC, Knudson 1983 for FEV3 and the
// three mid-expiratory flows. Pure numbers; the demographic header stores them.

#include "foundation/jarntypes.h"
#include "foundation/telvoconstants.h"

// What the equations need of a patient; Height in metres, Age in whole years.
struct TPredictedInputs
{
    TSex Sex = tsUnknown;
    int Age = 0;
    float Height = 0;
    TPredictedRace Race = orUnknown;
};

// Age and height set and the sex male or female.
bool checkPredictedData(const TPredictedInputs &inputs);
// Raises Exception when checkPredictedData is false.
void echeckPredictedData(const TPredictedInputs &inputs);

// Lung volumes of every ethnic group other than unknown and white are taken as 90 percent.
float raceAdjust(TPredictedRace race, float value);

// Each raises the message of echeckPredictedData first. PEF and the FEF values are in litres per
// minute, FEV1, FVC and FEV3 in litres. The Knudson equations answer 0 (no prediction) outside the
// ages and heights they were made for.
float calculatePredictedPEFARTPBTS1994(const TPredictedInputs &inputs);
float calculatePredictedFEV1ARTPBTS1994(const TPredictedInputs &inputs);
float calculatePredictedFVCARTPBTS1994(const TPredictedInputs &inputs);
float calculatePredictedFEV3Knudson1983(const TPredictedInputs &inputs);
float calculatePredictedFEF50Knudson1983(const TPredictedInputs &inputs);
float calculatePredictedFEF75Knudson1983(const TPredictedInputs &inputs);
float calculatePredictedFEF2575Knudson1983(const TPredictedInputs &inputs);
