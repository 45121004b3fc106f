#pragma once
// The keys of the course client's local files, kept in the application
// settings, and the verifier of a student's local credentials.
//
// - The REST log key ("restservice.log.key") enciphers the entries of the
//   session logs and deciphers collected logs.
// - The deployment secret ("course.data.secret") is the root of the per-user
//   file keys (saved REST calls, web storage values). A deployment sets the
//   same secret on every machine that shares a cloud container; files written
//   under another secret cannot be read.
// A setting that is neither set nor stored is made once from random bytes and
// kept in the settings. Main thread only.

#include "jovTools/text/jovString.h"

#include <QByteArray>

namespace vornik {

class CourseSecrets
{
public:
    CourseSecrets() = delete;

    static constexpr const char *kLogKeySetting = "restservice.log.key";
    static constexpr const char *kDataSecretSetting = "course.data.secret";

    static jovTools::jovString logKey();
    static jovTools::jovString dataSecret();
    // The file key of one user id: HMAC-SHA256 of the id under the secret, as
    // hexadecimal text.
    static jovTools::jovString userFileKey(const jovTools::jovString &userId);

    // The setting's value; when it is empty, the value stored in the settings
    // file; when that is empty too, a new random value, stored.
    static jovTools::jovString settingMadeOnce(const char *key);

    // ---- local credentials ----
    static constexpr int kVerifierRounds = 100000;
    // The text of a credentials file: a random salt, the PBKDF2-HMAC-SHA256
    // verifier of the password and the user id.
    static QByteArray makeCredentials(const jovTools::jovString &password, const jovTools::jovString &userId);
    // True, with the user id, when the text is a credentials text whose
    // verifier the password matches; a text of any other form never matches.
    static bool checkCredentials(const QByteArray &text, const jovTools::jovString &password,
                                 jovTools::jovString *userId);
};

} // namespace vornik
