#pragma once

class QLineEdit;

// Name fields start every word with a capital letter, as a phone keyboard does for them: a
// lower-case letter typed at the start of the field or after a space comes out in upper case.
// Letters typed elsewhere, pasted text and scripts without capitals are left as they are.
namespace WordCapitals {

void install(QLineEdit *edit);

} // namespace WordCapitals
