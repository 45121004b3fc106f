/*
 * Makes the lasting random keys of the course client, derives file keys from one of them, and
 * writes and checks password verifiers. Both settings go through settingMadeOnce, so the first
 * caller fixes the value that later calls read. makeCredentials and checkCredentials share the
 * format name, sizes and round count below, so raising the round count turns away texts written
 * with fewer rounds.
 */
#include "online/course/CourseSecrets.h"

#include "jovTools/values/jovProgramKeys.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <vector>

namespace vornik {

using jovTools::jovString;

namespace {

const char *const kCredentialsFormat = "pbkdf2-sha256";
const int kCredentialSaltBytes = 16;
const int kCredentialVerifierBytes = 32;

QByteArray secretRandomBytes(int count)
{
    // Rounded up to whole 32-bit words because fillRange writes words: 16 bytes take (16 + 3) / 4
    // = 4 words, 17 would take 5. The copy keeps only the first count bytes.
    std::vector<quint32> words(size_t((count + 3) / 4));
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    return QByteArray(reinterpret_cast<const char *>(words.data()), count);
}

QByteArray passwordVerifier(const jovString &password, const QByteArray &salt, int rounds)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toByteArray(), salt, rounds,
                                              kCredentialVerifierBytes);
}

// Compares without stopping at the first difference, so that the time taken
// tells nothing about where two texts of the same length differ.
bool verifiersEqualConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Gathers the differing bits of every byte pair, so one mismatch anywhere leaves it other than
    // 0.
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

jovString CourseSecrets::settingMadeOnce(const char *key)
{
    // An empty text counts as unset, so a property declared without a value still gets one made.
    jovString value = jovTools::programkeys::text(key);
    if (!value.IsEmpty())
        return value;
    // 32 random bytes become 43 characters, as the one trailing "=" is dropped.
    value = jovString(secretRandomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // The program keeps it, also when a page's request (a login) needs it first.
    jovTools::programkeys::setSetting(key, value);
    return value;
}

jovString CourseSecrets::logKey()
{
    return settingMadeOnce(kLogKeySetting);
}

jovString CourseSecrets::dataSecret()
{
    return settingMadeOnce(kDataSecretSetting);
}

jovString CourseSecrets::userFileKey(const jovString &userId)
{
    // The message comes first, the key second. The prefix belongs to the result: changing it gives
    // every user id another key, just as a new secret would.
    const QByteArray mac = QMessageAuthenticationCode::hash(QByteArray("course-user-files:") + userId.toByteArray(),
                                                            dataSecret().toByteArray(), QCryptographicHash::Sha256);
    return jovString(mac.toHex());
}

QByteArray CourseSecrets::makeCredentials(const jovString &password, const jovString &userId)
{
    // A fresh salt each time, so equal passwords give different verifiers.
    const QByteArray salt = secretRandomBytes(kCredentialSaltBytes);
    QJsonObject object;
    object.insert("format", kCredentialsFormat);
    object.insert("rounds", kVerifierRounds);
    object.insert("salt", QString::fromLatin1(salt.toBase64()));
    object.insert("verifier", QString::fromLatin1(passwordVerifier(password, salt, kVerifierRounds).toBase64()));
    object.insert("id", userId.toQString());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool CourseSecrets::checkCredentials(const QByteArray &text, const jovString &password, jovString *userId)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.trimmed());
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    // Missing or mistyped fields read as 0 or empty here and fail the tests below. The id stays a
    // JSON value, so that a missing id can be told from an empty one.
    const int rounds = object.value("rounds").toInt();
    const QByteArray salt = QByteArray::fromBase64(object.value("salt").toString().toLatin1());
    const QByteArray verifier = QByteArray::fromBase64(object.value("verifier").toString().toLatin1());
    const QJsonValue id = object.value("id");
    // Only the form written here counts; fewer rounds than ours would make a
    // planted file cheaper to match, far more would only stall the login.
    if (object.value("format").toString() != QLatin1String(kCredentialsFormat) || rounds < kVerifierRounds
        || rounds > 10 * kVerifierRounds
        || salt.size() < kCredentialSaltBytes || verifier.size() != kCredentialVerifierBytes || !id.isString())
        return false;
    // The costly derivation runs last, with the text's own count, by now between 100000 and
    // 1000000 rounds.
    if (!verifiersEqualConstantTime(passwordVerifier(password, salt, rounds), verifier))
        return false;
    // Written only on a match; a caller that needs just the answer may pass null.
    if (userId)
        *userId = jovString(id.toString());
    return true;
}

} // namespace vornik
