#pragma once
// The fixed texts that the patient-details digests and the local record backups mix in. Each is the
// decimal text of its own 64-bit integer constant, made when asked, so that none of them is stored
// in the program as text. They are all different from one another and from the log-on phrase: a
// text that leaks opens nothing else.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace FixedPhrases {
constexpr int64_t PersonalDetailsEntrySalt = 7318826490015537261;
constexpr int64_t PersonalDetailsDocumentSalt = 4902156678312240987;
constexpr int64_t LocalBackupPassPhrase = 8836120459173206652;
} // namespace FixedPhrases

// Mixed into the digest of every patient and record entry of the patient-details file.
inline QString PersonalDetailsEntrySalt()
{
    return QString::number(FixedPhrases::PersonalDetailsEntrySalt);
}

// Mixed into the digest of the whole patient-details document.
inline QString PersonalDetailsDocumentSalt()
{
    return QString::number(FixedPhrases::PersonalDetailsDocumentSalt);
}

// The pass phrase of the encrypted local record backups, as the bytes the encryption takes (its
// digits are the same in every code page).
inline QByteArray LocalBackupPassPhrase()
{
    return QByteArray::number(FixedPhrases::LocalBackupPassPhrase);
}
