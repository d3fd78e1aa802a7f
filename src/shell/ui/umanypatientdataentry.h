#pragma once
// "Many Patient Header Data Entry": the user picks open records, edits their combined header in "Set
// All Patient Data", confirms the list of changed fields, and only those fields are written into each
// chosen record; the change log shows what each record took.

class TFileController;

class TManyPatientDataEntry
{
public:
    // Runs the whole operation on the controller's records. Nothing changes before the user confirms;
    // a failure while applying stops there, keeps what the records before it took and shows the log so
    // far with the error.
    void EnterData(TFileController &controller);
};
