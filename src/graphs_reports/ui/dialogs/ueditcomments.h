#pragma once
// Editing a comment or an opinion of a record. Neither is ever changed in place: OK adds the edited
// entry and marks the old one deleted, in one update of the list, so that the record keeps its paper
// trail. Cancel changes nothing.

class TSpirometryRecordContainer;

// index: the entry's position in the record's full list (AllComments, AllOpinions). True when the
// entry was replaced.
bool EditTelvoComment(TSpirometryRecordContainer &record, int index);
bool EditTelvoOpinion(TSpirometryRecordContainer &record, int index);
