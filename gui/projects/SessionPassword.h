#pragma once
// The source-control password kept in a solution's session file.  Older
// session files hold it enciphered under the key built into the program,
// which anyone can undo; those stay readable.  New ones are enciphered
// under a key of the user's own, kept in a key file only the user may read
// (mode 0600), and written as "key:" followed by the hex text.  When that
// key file can't be made safely the password is not stored at all.

#include <QString>

namespace SessionPassword {
// The key file: "session-key" in the user's directory of the product.
QString keyFilePath();
// The stored form; empty when the password can't be stored safely.
QString encode(const QString &password, const QString &keyFile = keyFilePath());
// The password of a stored form, old or new; empty when the key file is
// missing, unsafe (readable by others) or the text is not a stored form.
QString decode(const QString &stored, const QString &keyFile = keyFilePath());
} // namespace SessionPassword
