#pragma once
// Seeding: accounts, patients, records, backups and patients' details stored under given ids, so that
// fixed ids (the test scripts' user 2121, record 498, patient 318, backup 19, records 1320 to 1325,
// patients 906 to 909) can exist. The folder holds "seed.json" and the files it names:
//
//   {
//     "users":    [{"id": 2121, "email": "tests@example.org", "password": "..."}],
//     "patients": [{"id": 318, "user": 2121, "details": "patient318.xml"}],
//     "records":  [{"id": 498, "user": 2121, "patient": 318, "file": "record498.txf"}],
//     "backups":  [{"id": 19, "user": 2121, "description": "...", "date": "2024-01-08T10:00:00.000",
//                   "file": "backup19.tpd", "passphrase": "..."}]
//   }
//
// "details" (anonymous audit details) is optional. A record goes through the same checks as a save. A
// backup's file is stored as it is, or, with a "passphrase", encrypted under it as the program would;
// "date" defaults to now. Everything is stored in one transaction, or nothing.

#include <QString>

class TRecordStore;

// Raises Exception naming the entry or file that failed.
void SeedRecordStore(TRecordStore &store, const QString &folder);
